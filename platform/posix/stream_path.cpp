#include "platform/posix/stream_path.h"

#include <cerrno>

#include <sys/stat.h>

#include "platform/posix/errors.h"
#include "platform/posix/streams_list.h"
#include "platform/wide.h"

namespace platform::posix {

namespace {

using Kind = ParsedStreamPath::Kind;

bool IsDataType(std::u16string_view type)
{
    constexpr std::u16string_view data = u"$DATA";
    if (type.size() != data.size())
        return false;
    for (std::size_t i = 0; i < type.size(); ++i) {
        char16_t c = type[i];
        if (c >= u'a' && c <= u'z')
            c = static_cast<char16_t>(c - u'a' + u'A');
        if (c != data[i])
            return false;
    }
    return true;
}

Kind ClassifyStream(std::u16string_view base, std::u16string_view name, bool hasType,
                    std::u16string_view type)
{
    if (base.empty())
        return Kind::InvalidName;
    if (hasType && !IsDataType(type))
        return Kind::InvalidName;
    if (name.empty())
        return hasType ? Kind::MainStream : Kind::InvalidName;
    if (name.size() > MaxStreamNameLength)
        return Kind::NameTooLong;
    return Kind::NamedStream;
}

bool Exists(const std::string& hostPath)
{
    struct stat st {};
    return ::lstat(hostPath.c_str(), &st) == 0;
}

void SetPlain(ResolvedPath& out, std::string host)
{
    out.file = host;
    out.host = std::move(host);
    out.stream.clear();
}

// Applies what the syntax said once the file system is known to keep streams.
DWORD ApplyStreamSyntax(const ParsedStreamPath& parsed, ResolvedPath& out)
{
    switch (parsed.kind) {
    case Kind::InvalidName: return ERROR_INVALID_NAME;
    case Kind::NameTooLong: return ERROR_FILENAME_EXCED_RANGE;
    case Kind::MainStream: SetPlain(out, ToUtf8(parsed.file)); return ERROR_SUCCESS;
    default: break;
    }
    out.file = ToUtf8(parsed.file);
    out.stream = ToUtf8(parsed.name);
    out.host = out.file + ":" + out.stream;
    return ERROR_SUCCESS;
}

DWORD SupportError(const StreamsListResult& probe, const std::string& hostPath)
{
    return Win32ErrorForPath(probe.error, hostPath);
}

// The file before the colon is missing: whether it could be created with
// its stream depends on its folder.
DWORD ResolveMissingFile(const ParsedStreamPath& parsed, const std::string& file, ResolvedPath& out)
{
    const std::string folder = ParentFolder(file);
    const auto probe = ProbeStreamSupport(folder);
    switch (probe.support) {
    case StreamSupport::Supported: return ApplyStreamSyntax(parsed, out);
    case StreamSupport::Unsupported: return ERROR_INVALID_NAME;
    default: break;
    }
    if (probe.error == ENOENT || probe.error == ENOTDIR)
        return ERROR_PATH_NOT_FOUND;
    return SupportError(probe, folder);
}

} // namespace

ParsedStreamPath ParseStreamPath(std::u16string_view path)
{
    ParsedStreamPath parsed;
    parsed.file = path;
    const auto slash = path.rfind(u'/');
    const std::size_t lastStart = slash == std::u16string_view::npos ? 0 : slash + 1;
    const auto colon = path.find(u':', lastStart);
    if (colon == std::u16string_view::npos)
        return parsed;
    parsed.file = path.substr(0, colon);
    const auto rest = path.substr(colon + 1);
    const auto typeColon = rest.find(u':');
    parsed.name = rest.substr(0, typeColon);
    const bool hasType = typeColon != std::u16string_view::npos;
    const auto type = hasType ? rest.substr(typeColon + 1) : std::u16string_view();
    parsed.kind = ClassifyStream(path.substr(lastStart, colon - lastStart), parsed.name, hasType, type);
    return parsed;
}

std::string ParentFolder(const std::string& hostPath)
{
    std::string folder = hostPath;
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    const auto slash = folder.rfind('/');
    if (slash == std::string::npos)
        return ".";
    folder.resize(slash == 0 ? 1 : slash);
    return folder;
}

DWORD ResolvePath(std::u16string_view path, ResolvedPath& out)
{
    if (path.empty())
        return ERROR_PATH_NOT_FOUND;
    const auto parsed = ParseStreamPath(path);
    if (parsed.kind == Kind::Plain) {
        SetPlain(out, ToUtf8(path));
        return ERROR_SUCCESS;
    }
    const std::string whole = ToUtf8(path);
    const std::string file = ToUtf8(parsed.file);
    const auto probe = ProbeStreamSupport(file);
    switch (probe.support) {
    case StreamSupport::Supported:
        return ApplyStreamSyntax(parsed, out);
    case StreamSupport::Unsupported:
        if (!Exists(whole))
            return ERROR_INVALID_NAME;
        SetPlain(out, whole);
        return ERROR_SUCCESS;
    default:
        break;
    }
    if (Exists(whole)) {
        SetPlain(out, whole);
        return ERROR_SUCCESS;
    }
    if (probe.error == ENOENT)
        return ResolveMissingFile(parsed, file, out);
    if (probe.error == ENOTDIR)
        return ERROR_PATH_NOT_FOUND;
    return SupportError(probe, file);
}

} // namespace platform::posix
