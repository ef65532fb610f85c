// A Windows share as the desktop's file manager opens it: GVfs's gvfsd-smb,
// shown as a local folder by gvfsd-fuse (mount type "fuse.gvfsd-fuse",
// one folder "smb-share:server=S,share=X,…" a share). Through it neither a
// listing nor an attribute nor any GVfs call gives a file's named
// streams: the main stream is listed, no named stream is reached, and the
// note says how to mount the share so that its streams show.
#include <cstdlib>
#include <memory>
#include <string_view>

#include <sys/stat.h>

#include "platform/posix/volumes/mount_table.h"
#include "platform/posix/volumes/volume_kind.h"
#include "platform/wide.h"

namespace platform::posix {

namespace {

constexpr std::string_view FuseType = "fuse.gvfsd-fuse";
constexpr std::string_view ShareFolderHead = "smb-share:";

struct CharsFree {
    void operator()(char* text) const { std::free(text); }
};

// The item's path below the mount's folder, its links resolved where the
// path as given does not lie below it; empty where it does not.
std::string_view BelowMount(const std::string& hostPath, const std::string& target, std::string& resolved)
{
    auto below = [&](const std::string& path) -> std::string_view {
        const bool inside = path.size() > target.size() + 1 && path.compare(0, target.size(), target) == 0
            && path[target.size()] == '/';
        if (!inside)
            return {};
        return std::string_view(path).substr(target.size() + 1);
    };
    if (const auto found = below(hostPath); !found.empty())
        return found;
    const std::unique_ptr<char, CharsFree> real(::realpath(hostPath.c_str(), nullptr));
    resolved = real ? real.get() : "";
    return below(resolved);
}

// The share's folder under gvfsd-fuse, mounted at `mount`, that holds the
// item ("smb-share:port=P,server=S,share=X"); empty for any other item.
std::string ShareFolderOn(const std::string& hostPath, const MountTableEntry& mount)
{
    if (mount.type != FuseType)
        return {};
    std::string resolved;
    const std::string_view below = BelowMount(hostPath, mount.target, resolved);
    const std::string_view folder = below.substr(0, below.find('/'));
    return folder.starts_with(ShareFolderHead) ? std::string(folder) : std::string();
}

std::string ShareFolderOf(const std::string& hostPath)
{
    struct stat st {};
    MountTableEntry mount;
    if (::stat(hostPath.c_str(), &st) < 0 || !FindMountOf(st.st_dev, mount))
        return {};
    return ShareFolderOn(hostPath, mount);
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// GVfs writes each value of the folder's name percent-encoded.
std::string Unescaped(std::string_view value)
{
    std::string out;
    for (std::size_t i = 0; i < value.size(); ++i) {
        const int high = value[i] == '%' && i + 2 < value.size() ? HexDigit(value[i + 1]) : -1;
        const int low = high >= 0 ? HexDigit(value[i + 2]) : -1;
        if (low >= 0) {
            out += static_cast<char>(high * 16 + low);
            i += 2;
        } else {
            out += value[i];
        }
    }
    return out;
}

// The value of `key` in "smb-share:k1=v1,k2=v2"; empty where it is missing.
std::string ValueOf(std::string_view folder, std::string_view key)
{
    std::string_view rest = folder.substr(ShareFolderHead.size());
    while (!rest.empty()) {
        const std::string_view pair = rest.substr(0, rest.find(','));
        rest = pair.size() < rest.size() ? rest.substr(pair.size() + 1) : std::string_view();
        if (pair.size() > key.size() && pair.starts_with(key) && pair[key.size()] == '=')
            return Unescaped(pair.substr(key.size() + 1));
    }
    return {};
}

// A word of the suggested command as a shell takes it: quoted unless it
// holds only characters no shell treats apart. The command is shown, never
// run.
std::string ShellWord(const std::string& word)
{
    constexpr std::string_view plain = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_@%+=:,./-";
    if (!word.empty() && word.find_first_not_of(plain) == std::string::npos)
        return word;
    std::string quoted = "'";
    for (const char c : word)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// "sudo mount -t cifs //S/X /mnt/X -o port=P,username=U,nomapposix,noserverino"
// for the share the folder stands for.
std::string MountCommand(std::string_view folder)
{
    const std::string share = ValueOf(folder, "share");
    const std::string port = ValueOf(folder, "port");
    const std::string user = ValueOf(folder, "user");
    const std::string domain = ValueOf(folder, "domain");
    std::string mountPoint = share;
    for (char& c : mountPoint)
        if (c == '/')
            c = '_';
    mountPoint = "/mnt/" + mountPoint;
    std::string options = port.empty() ? "" : "port=" + port + ",";
    options += "username=" + (user.empty() ? std::string("USER") : user) + ",";
    options += domain.empty() ? "" : "domain=" + domain + ",";
    options += "nomapposix,noserverino";
    return "sudo mount -t cifs " + ShellWord("//" + ValueOf(folder, "server") + "/" + share) + " "
        + ShellWord(mountPoint) + " -o " + ShellWord(options);
}

std::u16string ShareNote(const std::string& itemPath, bool)
{
    const std::string folder = ShareFolderOf(itemPath);
    if (folder.empty())
        return {};
    return u" \u2013 the file manager's connection to a share cannot list named streams; to see them, mount "
           u"the share with the kernel's client: "
        + FromUtf8(MountCommand(folder));
}

DWORD ResolveNoStream(const ParsedStreamPath&, const StreamItem&, ResolvedPath&) { return ERROR_INVALID_NAME; }

} // namespace

bool IsGvfsSmbShare(const std::string& hostPath, const MountTableEntry& mount)
{
    return !ShareFolderOn(hostPath, mount).empty();
}

extern const VolumeKind GvfsSmbShareKind{
    .name = "SMB share opened by the file manager (GVfs)",
    .listStreams = ListMainStream,
    .colonReachesStream = ColonNeverReachesStream,
    .resolveStream = ResolveNoStream,
    .streamsOfNewFiles = false,
    .openStream = RefuseStreamOpen,
    .readStreamBytes = NoStreamBytes,
    .statusNote = ShareNote,
    .keepsShareModes = true,
};

} // namespace platform::posix
