// Tests of the Windows build also run under Wine, whose kernel32 leaves out
// parts of what Windows does (its find-stream and backup functions are
// stubs). A test that Wine cannot serve skips there with the reason.
#pragma once

#include <gtest/gtest.h>

namespace testsupport {

// True when this Windows program runs under Wine; false on Windows itself
// and in the host build.
bool RunningUnderWine();

} // namespace testsupport

// Wine's kernel32 lists no stream of a real volume: its find-stream
// functions fail with 38 and its backup functions with 50 for any path.
#define WINE_STREAM_STUBS                                                       \
    "Wine's FindFirstStreamW/FindNextStreamW are stubs failing with 38 and "    \
    "BackupRead/BackupSeek stubs failing with 50, so no listing of the volume"

// A stream's full name ends in ":$DATA"; Wine passes such a path to the
// file system unchanged, and ntfs-3g has no stream of that name.
#define WINE_DATA_SUFFIX                                                        \
    "Wine hands a path ending in \":$DATA\" to ntfs-3g unchanged, which finds " \
    "no stream of that name, so the copy cannot open its source"

// Wine's folder dialog does not reliably take the folder it is asked to
// select (BFFM_SETSELECTIONW): in a fresh prefix it stays on its Desktop.
#define WINE_FOLDER_SELECTION                                                   \
    "Wine's folder dialog does not reliably select the folder asked for with "  \
    "BFFM_SETSELECTIONW (in a fresh prefix it stays on its Desktop)"

// A caption that needs more than its control's width: under Wine, whose own
// Tahoma (fonts-wine) is wider than Windows's, that skips with the figures.
#define EXPECT_CAPTION_FITS(extent, width)                                      \
    do {                                                                        \
        const int extent_ = (extent);                                           \
        const int width_ = (width);                                             \
        if (extent_ > width_ && testsupport::RunningUnderWine())                \
            GTEST_SKIP() << "not served by Wine: its own Tahoma (fonts-wine) "  \
                            "is wider than Windows's; the caption needs "       \
                         << extent_ << " of " << width_ << " pixels";           \
        EXPECT_LE(extent_, width_);                                             \
    } while (0)

#define SKIP_UNDER_WINE(reason)                                                 \
    do {                                                                        \
        if (testsupport::RunningUnderWine())                                    \
            GTEST_SKIP() << "not served by Wine: " << (reason);                 \
    } while (0)
