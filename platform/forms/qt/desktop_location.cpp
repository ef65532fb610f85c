/*
 * Asks GIO for the local path of a URI and, when there is none, builds a sentence saying why and
 * what the user can do. LocalPathOfLocation tries the path first; without one it checks whether
 * the scheme is served, then what the enclosing mount says. What GLib hands over is held in
 * unique_ptrs whose deleters match how it must be released.
 */
#include "platform/forms/qt/desktop_location.h"

#include <memory>
#include <string_view>

#include <gio/gio.h>

namespace forms::qt {

namespace {

// unique_ptr skips its deleter for null, so a failed GIO call needs no check here.
struct ObjectUnref {
    void operator()(gpointer object) const { g_object_unref(object); }
};
using FileRef = std::unique_ptr<GFile, ObjectUnref>;
using MountRef = std::unique_ptr<GMount, ObjectUnref>;

struct CharsFree {
    void operator()(char* text) const { g_free(text); }
};
using GText = std::unique_ptr<char, CharsFree>;

struct ErrorFree {
    void operator()(GError* error) const { g_error_free(error); }
};
using ErrorRef = std::unique_ptr<GError, ErrorFree>;

// Whether GIO's file system layer here reaches locations of `scheme`:
// without GVfs only file:// ones.
bool SchemeServed(std::string_view scheme)
{
    // GIO owns this null-terminated array, so it is not freed.
    const gchar* const* schemes = g_vfs_get_supported_uri_schemes(g_vfs_get_default());
    for (; schemes && *schemes; ++schemes)
        if (scheme == *schemes)
            return true;
    return false;
}

constexpr std::string_view Dash = " \xE2\x80\x93 ";

// Why a location GIO reaches has no path: not open, open without the
// local folders of gvfsd-fuse, or what GIO says.
std::string NoPathOfServed(GFile* file)
{
    // Must start null: GIO sets it only on failure, and ErrorRef then takes it over.
    GError* failure = nullptr;
    const MountRef mount(g_file_find_enclosing_mount(file, nullptr, &failure));
    const ErrorRef error(failure);
    if (mount)
        return "the file manager's connection to it has no local folder (gvfsd-fuse is not running)"
            + std::string(Dash) + "start gvfsd-fuse, then drop it again";
    // Tested by code, since the message text is translated.
    if (error && g_error_matches(error.get(), G_IO_ERROR, G_IO_ERROR_NOT_MOUNTED))
        return "the location is not open" + std::string(Dash)
            + "open it in the file manager first, then drop it again";
    return std::string(error ? error->message : "GIO gives it no local path") + std::string(Dash)
        + "copy it to a local folder, then drop it from there";
}

std::string NoPathReason(GFile* file, std::string_view scheme)
{
    if (!SchemeServed(scheme))
        return "nothing here opens " + std::string(scheme) + ":// locations" + std::string(Dash)
            + "install GVfs (gvfs-backends, gvfs-fuse), open it in the file manager, then drop it again";
    return NoPathOfServed(file);
}

} // namespace

TLocationPath LocalPathOfLocation(const std::string& uri)
{
    const FileRef file(g_file_new_for_uri(uri.c_str()));
    if (const GText path{g_file_get_path(file.get())})
        return {path.get(), {}};
    // Null when the URI has no valid scheme; a string_view must not be built from null.
    const GText scheme{g_uri_parse_scheme(uri.c_str())};
    return {{}, NoPathReason(file.get(), scheme ? scheme.get() : "")};
}

} // namespace forms::qt
