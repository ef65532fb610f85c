#include "platform/posix/volumes/mount_table.h"

#include <cstdio>
#include <memory>
#include <mutex>
#include <unordered_map>

#include <fcntl.h>
#include <libmount/libmount.h>
#include <poll.h>
#include <sys/sysmacros.h>

#include "platform/hidden_streams_testseam.h"
#include "platform/posix/unique_fd.h"

namespace platform::posix {

namespace {

constexpr const char* KernelTable = "/proc/self/mountinfo";

struct TableFree {
    void operator()(libmnt_table* table) const { mnt_unref_table(table); }
};
struct IterFree {
    void operator()(libmnt_iter* iter) const { mnt_free_iter(iter); }
};
struct FileClose {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using Table = std::unique_ptr<libmnt_table, TableFree>;

using Entries = std::unordered_map<dev_t, MountTableEntry>;

// Each device's first mount in the table; lines that are not whole (no
// type or no super options) are left out.
Entries EntriesOf(libmnt_table* table)
{
    Entries entries;
    const std::unique_ptr<libmnt_iter, IterFree> iter(mnt_new_iter(MNT_ITER_FORWARD));
    libmnt_fs* fs = nullptr;
    while (iter && mnt_table_next_fs(table, iter.get(), &fs) == 0) {
        const char* type = mnt_fs_get_fstype(fs);
        const char* options = mnt_fs_get_fs_options(fs);
        const char* target = mnt_fs_get_target(fs);
        if (type && *type && options && *options)
            entries.try_emplace(mnt_fs_get_devno(fs), MountTableEntry{type, options, target ? target : ""});
    }
    return entries;
}

// The table as the kernel last gave it, or as the file a test names.
class KeptTable {
public:
    bool Find(dev_t device, MountTableEntry& entry)
    {
        const std::lock_guard lock(mutex_);
        if (!read_ || Changed())
            Read();
        const auto found = entries_.find(device);
        if (found == entries_.end())
            return false;
        entry = found->second;
        return true;
    }

    void ReadFrom(std::string source)
    {
        const std::lock_guard lock(mutex_);
        source_ = source.empty() ? KernelTable : std::move(source);
        watch_ = UniqueFd();
        read_ = false;
    }

private:
    bool FromKernel() const { return source_ == KernelTable; }

    // The kernel's table polls POLLPRI (and POLLERR) once after each
    // change; a table of a test's own is read at every call.
    bool Changed()
    {
        if (!FromKernel() || !watch_.valid())
            return true;
        pollfd changed{watch_.get(), POLLPRI, 0};
        return ::poll(&changed, 1, 0) > 0 && (changed.revents & (POLLPRI | POLLERR));
    }

    // The watch opens before the table is read, so that a change while it
    // is read is seen at the next call.
    void Read()
    {
        if (FromKernel() && !watch_.valid())
            watch_ = UniqueFd(::open(KernelTable, O_RDONLY | O_CLOEXEC));
        const Table table(mnt_new_table());
        read_ = table && mnt_table_parse_file(table.get(), source_.c_str()) == 0;
        entries_ = read_ ? EntriesOf(table.get()) : Entries();
    }

    std::mutex mutex_;
    std::string source_ = KernelTable;
    UniqueFd watch_;
    bool read_ = false;
    Entries entries_;
};

KeptTable& Kept()
{
    static KeptTable table;
    return table;
}

} // namespace

bool ReadMountInfoLine(std::string_view line, std::string_view device, MountTableEntry& entry)
{
    std::string text(line);
    text += '\n';
    const std::unique_ptr<std::FILE, FileClose> stream(::fmemopen(text.data(), text.size(), "r"));
    const Table table(mnt_new_table());
    if (!stream || !table || mnt_table_parse_stream(table.get(), stream.get(), "line") != 0)
        return false;
    for (const auto& [devno, found] : EntriesOf(table.get()))
        if (std::to_string(major(devno)) + ":" + std::to_string(minor(devno)) == device) {
            entry = found;
            return true;
        }
    return false;
}

bool FindMountOf(dev_t device, MountTableEntry& entry) { return Kept().Find(device, entry); }

} // namespace platform::posix

void platform::testseam::ReadMountTableFrom(std::string path) { posix::Kept().ReadFrom(std::move(path)); }
