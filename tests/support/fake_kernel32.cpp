/*
 * Swaps entries of the shared kernel32 table for static functions that reach the one live fake
 * through a file-level pointer, and puts the saved table back on destruction. A replaced entry
 * answers from the scripted state where a test has set it up, and otherwise passes the call to the
 * saved table. A backup script is a list of pieces; reads and seeks share one position in it, a
 * piece index plus an offset, which an open rewinds. Tests set the fake up first, run the
 * enumeration, then look at the recorded calls.
 */
#include "tests/support/fake_kernel32.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace testsupport {

namespace {

// Table entries are plain function pointers with no argument for an object, so they find theirs
// here; null while no fake lives.
FakeKernel32* active = nullptr;

// Takes the lowest byte first whatever the host's byte order: 0x0102 in two bytes becomes 02 01.
void AppendLittleEndian(std::string& out, std::uint64_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

template <typename T>
T LittleEndian(std::string_view bytes, std::size_t at)
{
    T value = 0;
    // Without the step through unsigned char, a byte from 0x80 up could be sign-extended and set
    // all higher bits. The caller makes sure that sizeof(T) bytes follow `at`.
    for (std::size_t i = 0; i < sizeof(T); ++i)
        value |= static_cast<T>(static_cast<T>(static_cast<unsigned char>(bytes[at + i])) << (8 * i));
    return value;
}

// Id 4, attributes 4, size 8 and name length 4 bytes; sizeof(WIN32_STREAM_ID) is larger, as it
// takes in the trailing name array.
constexpr std::size_t HeadSize = 20;

} // namespace

// The names are views into `bytes`, which must outlive the records. A first record with a 4-byte
// name and size 3 has its data from 24 to 27, and the next head is looked for at 27; if the
// sequence ends at 26, dataEnd is 26 and the list stops there.
std::vector<BackupRecord> SplitBackupRecords(std::string_view bytes)
{
    std::vector<BackupRecord> records;
    std::size_t at = 0;
    while (at < bytes.size()) {
        BackupRecord record;
        const std::size_t left = bytes.size() - at;
        record.headComplete = left >= HeadSize;
        if (!record.headComplete) {
            records.push_back(record);
            break;
        }
        record.id = LittleEndian<DWORD>(bytes, at);
        record.size = static_cast<std::int64_t>(LittleEndian<std::uint64_t>(bytes, at + 8));
        const DWORD nameSize = LittleEndian<DWORD>(bytes, at + 16);
        const std::size_t nameStart = at + HeadSize;
        // A complete head puts nameStart at or before the end, so the subtraction cannot wrap; a
        // huge nameSize is compared, not added, and substr clamps it.
        record.nameComplete = bytes.size() - nameStart >= nameSize;
        record.name = bytes.substr(nameStart, nameSize);
        record.dataStart = nameStart + record.name.size();
        // A negative size has no data behind it; the walk passes over none.
        const auto dataSize = static_cast<std::uint64_t>(std::max<std::int64_t>(record.size, 0));
        const std::size_t dataLeft = bytes.size() - record.dataStart;
        record.dataComplete = record.nameComplete && dataSize <= dataLeft;
        record.dataEnd = record.dataStart + static_cast<std::size_t>(std::min<std::uint64_t>(dataSize, dataLeft));
        records.push_back(record);
        // The next head can be found only behind complete data. A cut name ends the list too, even
        // when the size is 0.
        if (!record.dataComplete)
            break;
        at = record.dataEnd;
    }
    return records;
}

// Heads and names as they stand, each record's data as one piece a seek
// passes over; what follows the last whole record as it stands.
BackupScript BackupScript::FromBytes(std::string_view bytes)
{
    BackupScript script;
    std::size_t at = 0;
    for (const BackupRecord& record : SplitBackupRecords(bytes)) {
        // `at` still points to the cut head, so its bytes go out below as a plain piece.
        if (!record.headComplete)
            break;
        script.Bytes(std::string(bytes.substr(at, record.dataStart - at)));
        script.DataBytes(bytes.substr(record.dataStart, record.dataEnd - record.dataStart));
        at = record.dataEnd;
    }
    if (at < bytes.size())
        script.Bytes(std::string(bytes.substr(at)));
    return script;
}

std::string StreamHead(DWORD id, std::int64_t size, DWORD nameBytes)
{
    std::string head;
    AppendLittleEndian(head, id, 4);
    AppendLittleEndian(head, 0, 4);
    AppendLittleEndian(head, static_cast<std::uint64_t>(size), 8);
    AppendLittleEndian(head, nameBytes, 4);
    return head;
}

std::string NameBytes(const std::u16string& name)
{
    std::string bytes;
    for (char16_t unit : name)
        AppendLittleEndian(bytes, unit, 2);
    return bytes;
}

BackupScript& BackupScript::Record(DWORD id, const std::u16string& name, std::int64_t size)
{
    // The head counts the name in bytes without a terminator: three UTF-16 units give 6.
    const auto nameBytes = static_cast<DWORD>(name.size() * sizeof(char16_t));
    Bytes(StreamHead(id, size, nameBytes) + NameBytes(name));
    return Data(static_cast<std::uint64_t>(std::max<std::int64_t>(size, 0)));
}

BackupScript& BackupScript::Bytes(const std::string& bytes)
{
    pieces_.push_back({bytes, 0, false});
    return *this;
}

BackupScript& BackupScript::Data(std::uint64_t size)
{
    // Empty `bytes` marks a counted piece to Read and Seek, which then take `data` as its length.
    pieces_.push_back({{}, size, true});
    return *this;
}

BackupScript& BackupScript::DataBytes(std::string_view bytes)
{
    pieces_.push_back({std::string(bytes), 0, true});
    return *this;
}

FakeKernel32::FakeKernel32() : previous_(ads::Kernel32())
{
    // Must come before the table is touched: a throwing constructor runs no destructor, so the
    // first fake stays installed and active.
    if (active)
        throw std::logic_error("only one fake kernel32 at a time");
    active = this;
    ads::TKernel32& table = ads::Kernel32();
    table.CreateFileW = &FakeKernel32::CreateFileW;
    table.CloseHandle = &FakeKernel32::CloseHandle;
    table.BackupRead = &FakeKernel32::BackupRead;
    table.BackupSeek = &FakeKernel32::BackupSeek;
    table.GetVersionExW = &FakeKernel32::GetVersionExW;
    table.GetProcAddress = &FakeKernel32::GetProcAddress;
    table.LoadLibraryW = &FakeKernel32::LoadLibraryW;
    table.FreeLibrary = &FakeKernel32::FreeLibrary;
    table.FindClose = &FakeKernel32::FindClose;
}

FakeKernel32::~FakeKernel32()
{
    // Find-stream functions handed out by the fake go through `active`, so they must not be called
    // once it is null; bind again or release them first.
    ads::Kernel32() = previous_;
    active = nullptr;
}

void FakeKernel32::ServeBackupStream(BackupScript script)
{
    script_ = std::move(script);
    serving_ = true;
}

void FakeKernel32::ServeFindStreams(std::vector<FoundStream> streams)
{
    found_ = std::move(streams);
    servingFind_ = true;
}

void FakeKernel32::FailSeek(int callNumber, DWORD error)
{
    failingSeek_ = callNumber;
    failingSeekError_ = error;
}

void FakeKernel32::FailCall(int callNumber, DWORD error)
{
    failingCall_ = callNumber;
    failingCallError_ = error;
}

bool FakeKernel32::FailsNow()
{
    // Reads and seeks share this count: with FailCall(3), the sequence read, seek, read fails at
    // its second read. The default 0 never matches, because the count is raised before the
    // comparison.
    if (++calls_ != failingCall_)
        return false;
    injected_ = true;
    previous_.SetLastError(failingCallError_);
    return true;
}

void FakeKernel32::CheckCall(LPVOID* context)
{
    // As many closes as opens means that no backup file is open now.
    if (opens_ == closes_)
        handleMixedUp_ = true;
    if (!context || (*context != nullptr && *context != this->context()))
        contextMixedUp_ = true;
}

void FakeKernel32::ReportVersion(DWORD major, DWORD minor)
{
    reportVersion_ = true;
    major_ = major;
    minor_ = minor;
}

void FakeKernel32::HideProcs(std::set<std::string> names) { hidden_ = std::move(names); }

void FakeKernel32::HideAllProcs() { hideAll_ = true; }

void FakeKernel32::FailLoadLibrary() { failLoad_ = true; }

// The address of a member serves as the value: it is never null and belongs to this object alone.
// The handle is made the same way.
LPVOID FakeKernel32::context() const { return const_cast<char*>(&contextToken_); }

HANDLE FakeKernel32::handle() const { return const_cast<char*>(&handleToken_); }

// Leaves the position on a piece with something left, or past the last one. Pieces of length 0,
// such as the data of an empty record, are passed over as well.
void FakeKernel32::SkipSpentPieces()
{
    const auto& pieces = script_.pieces();
    while (piece_ < pieces.size()) {
        const auto& piece = pieces[piece_];
        const std::uint64_t length = piece.bytes.empty() ? piece.data : piece.bytes.size();
        if (offset_ < length)
            return;
        ++piece_;
        offset_ = 0;
    }
}

DWORD FakeKernel32::Read(LPBYTE buffer, DWORD size)
{
    if (readCap_ != 0)
        size = std::min(size, readCap_);
    DWORD done = 0;
    const auto& pieces = script_.pieces();
    // A read runs across piece borders: with a 20-byte head and 100 data bytes behind it, a read
    // of 64 takes 20 and 44 and leaves the offset at 44.
    for (SkipSpentPieces(); done < size && piece_ < pieces.size(); SkipSpentPieces()) {
        const auto& piece = pieces[piece_];
        if (piece.bytes.empty()) {
            const auto count = static_cast<DWORD>(std::min<std::uint64_t>(piece.data - offset_, size - done));
            std::memset(buffer + done, 0xD5, count);
            dataBytesRead_ += count;
            done += count;
            offset_ += count;
        } else {
            const auto count = static_cast<DWORD>(std::min<std::uint64_t>(piece.bytes.size() - offset_, size - done));
            std::memcpy(buffer + done, piece.bytes.data() + offset_, count);
            if (piece.seekable)
                dataBytesRead_ += count;
            done += count;
            offset_ += count;
        }
    }
    return done;
}

std::uint64_t FakeKernel32::Seek(std::uint64_t requested)
{
    SkipSpentPieces();
    const auto& pieces = script_.pieces();
    if (piece_ >= pieces.size() || !pieces[piece_].seekable)
        return 0;
    const auto& piece = pieces[piece_];
    const std::uint64_t length = piece.bytes.empty() ? piece.data : piece.bytes.size();
    // With 44 of 100 data bytes already read, a request for 80 moves 56 and stops at the end of
    // the piece.
    const std::uint64_t moved = std::min(requested, length - offset_);
    offset_ += moved;
    return moved;
}

HANDLE WINAPI FakeKernel32::CreateFileW(LPCWSTR name, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES security,
                                        DWORD disposition, DWORD flags, HANDLE templateFile)
{
    if (!active->serving_)
        return active->previous_.CreateFileW(name, access, share, security, disposition, flags, templateFile);
    ++active->opens_;
    // There is one handle and one position, so opening again rewinds any earlier open too.
    active->piece_ = 0;
    active->offset_ = 0;
    return active->handle();
}

BOOL WINAPI FakeKernel32::CloseHandle(HANDLE handle)
{
    if (handle != active->handle())
        return active->previous_.CloseHandle(handle);
    ++active->closes_;
    return TRUE;
}

BOOL WINAPI FakeKernel32::BackupRead(HANDLE handle, LPBYTE buffer, DWORD size, LPDWORD read, BOOL abort,
                                     BOOL processSecurity, LPVOID* context)
{
    if (handle != active->handle()) {
        // A foreign handle counts as mixed up only while a script is served; otherwise it belongs
        // to a real file.
        active->handleMixedUp_ = active->handleMixedUp_ || active->serving_;
        return active->previous_.BackupRead(handle, buffer, size, read, abort, processSecurity, context);
    }
    active->CheckCall(context);
    if (!context || !read)
        return FALSE;
    if (abort) {
        active->aborts_.push_back({buffer, size, processSecurity, *context});
        return TRUE;
    }
    // Recorded before the context gets its value, so the first entry shows what the caller passed
    // in.
    active->readContexts_.push_back(*context);
    *context = active->context();
    *read = 0;
    // By now the context is set and the byte count is 0, so an injected failure leaves both
    // defined.
    if (active->FailsNow())
        return FALSE;
    *read = active->Read(buffer, size);
    return TRUE;
}

BOOL WINAPI FakeKernel32::BackupSeek(HANDLE handle, DWORD low, DWORD high, LPDWORD seekedLow, LPDWORD seekedHigh,
                                     LPVOID* context)
{
    if (handle != active->handle()) {
        active->handleMixedUp_ = active->handleMixedUp_ || active->serving_;
        return active->previous_.BackupSeek(handle, low, high, seekedLow, seekedHigh, context);
    }
    active->CheckCall(context);
    if (!context || !seekedLow || !seekedHigh)
        return FALSE;
    // Joined in 64 bits: high 1 and low 0 ask for 4294967296 bytes.
    const std::uint64_t requested = (std::uint64_t{high} << 32) | low;
    active->seeks_.push_back({requested, *context});
    *seekedLow = 0;
    *seekedHigh = 0;
    // The seek is already in the list, so one failed here still uses up a number for FailSeek.
    if (active->FailsNow())
        return FALSE;
    if (static_cast<int>(active->seeks_.size()) == active->failingSeek_) {
        active->previous_.SetLastError(active->failingSeekError_);
        return FALSE;
    }
    const std::uint64_t moved = active->Seek(requested);
    *seekedLow = static_cast<DWORD>(moved & 0xFFFFFFFFu);
    *seekedHigh = static_cast<DWORD>(moved >> 32);
    // A short seek fails but has moved the position, and the two halves tell the caller how far.
    if (moved == requested)
        return TRUE;
    active->previous_.SetLastError(ERROR_SEEK);
    return FALSE;
}

BOOL WINAPI FakeKernel32::GetVersionExW(LPOSVERSIONINFOW info)
{
    if (!active->reportVersion_)
        return active->previous_.GetVersionExW(info);
    info->dwMajorVersion = active->major_;
    info->dwMinorVersion = active->minor_;
    return TRUE;
}

// Function pointers go out through the generic function pointer type,
// which converts to any other without a warning.
using TGenericProc = void (*)();

FARPROC WINAPI FakeKernel32::GetProcAddress(HMODULE module, LPCSTR name)
{
    // Hiding comes first, so it also wins over the served find-stream functions.
    if (active->hideAll_ || active->hidden_.count(name) != 0) {
        active->previous_.SetLastError(ERROR_PROC_NOT_FOUND);
        return nullptr;
    }
    const std::string_view wanted(name);
    if (active->servingFind_ && wanted == "FindFirstStreamW")
        return reinterpret_cast<FARPROC>(reinterpret_cast<TGenericProc>(&FakeKernel32::FindFirstStreamW));
    if (active->servingFind_ && wanted == "FindNextStreamW")
        return reinterpret_cast<FARPROC>(reinterpret_cast<TGenericProc>(&FakeKernel32::FindNextStreamW));
    return active->previous_.GetProcAddress(module, name);
}

HMODULE WINAPI FakeKernel32::LoadLibraryW(LPCWSTR name)
{
    // SetErrorMode returns the mode it replaces, so the current one is read by setting 0 and
    // putting it back at once.
    const UINT mode = active->previous_.SetErrorMode(0);
    active->previous_.SetErrorMode(mode);
    active->errorModeAtLoad_ = mode;
    if (!active->failLoad_)
        return active->previous_.LoadLibraryW(name);
    active->previous_.SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
}

BOOL WINAPI FakeKernel32::FreeLibrary(HMODULE module)
{
    ++active->freedModules_;
    // The count is already raised and the module still held when the watcher runs.
    if (active->freeWatcher_)
        active->freeWatcher_();
    return active->previous_.FreeLibrary(module);
}

bool FakeKernel32::ReportNextFound(LPVOID data)
{
    if (nextFound_ >= found_.size()) {
        previous_.SetLastError(ERROR_HANDLE_EOF);
        return false;
    }
    const FoundStream& stream = found_[nextFound_++];
    auto& findData = *static_cast<WIN32_FIND_STREAM_DATA*>(data);
    findData = WIN32_FIND_STREAM_DATA{};
    findData.StreamSize.QuadPart = stream.size;
    constexpr std::size_t capacity = sizeof findData.cStreamName / sizeof(WCHAR);
    // A longer name is cut, and the last unit stays 0 from the reset above as the terminator.
    const std::size_t length = std::min(stream.name.size(), capacity - 1);
    std::memcpy(findData.cStreamName, stream.name.data(), length * sizeof(WCHAR));
    return true;
}

HANDLE WINAPI FakeKernel32::FindFirstStreamW(LPCWSTR path, STREAM_INFO_LEVELS, LPVOID data, DWORD)
{
    active->findPaths_.push_back(platform::FromWide(path));
    // All searches share this position, so a new one starts the list over. An empty list fails
    // right away with ERROR_HANDLE_EOF.
    active->nextFound_ = 0;
    if (!active->ReportNextFound(data))
        return INVALID_HANDLE_VALUE;
    return &active->findToken_;
}

BOOL WINAPI FakeKernel32::FindNextStreamW(HANDLE handle, LPVOID data)
{
    if (handle != &active->findToken_) {
        active->handleMixedUp_ = true;
        active->previous_.SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return active->ReportNextFound(data) ? TRUE : FALSE;
}

BOOL WINAPI FakeKernel32::FindClose(HANDLE handle)
{
    if (handle != &active->findToken_)
        return active->previous_.FindClose(handle);
    ++active->findCloses_;
    return TRUE;
}

} // namespace testsupport
