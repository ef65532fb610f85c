// Drops of the stand-in's drop block whose items a desktop handed over as
// locations (URIs): the path is what is listed, the location what is shown,
// and a location without a path is kept with its reason.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/shell.h"
#include "platform/shell_testseam.h"
#include "shared/dropped_files.h"
#include "tests/support/test_volume.h"

namespace {

using shared::TDroppedFile;
using shared::TDroppedFiles;

std::optional<TDroppedFiles> Read(const std::vector<platform::TDroppedItem>& items)
{
    forms::TMessage message{WM_DROPFILES, reinterpret_cast<WPARAM>(platform::NewDropBlock(items)), 0, 77};
    const std::size_t unfinished = platform::testseam::UnfinishedDropHandles();
    auto read = shared::GetDroppedFiles(message);
    EXPECT_EQ(platform::testseam::UnfinishedDropHandles(), unfinished - 1);
    EXPECT_EQ(message.Result, 0);
    return read;
}

TEST(DroppedLocations, EachItemKeepsItsPathWhatIsShownAndWhyItHasNone)
{
    REQUIRE_NTFS();
    testsupport::ScratchDir dir(testsupport::NtfsTestParent());
    testsupport::WriteBytes(dir.path("f.txt"), "x");
    const std::u16string roundabout = dir.u16() + u"/./f.txt";
    const std::u16string uri = u"smb://server/share/f.txt";
    const std::u16string away = u"sftp://host/away.txt";
    const std::u16string why = u"the location is not open";
    const auto read = Read({{roundabout, {uri, {}}},
                            {{}, {away, why}},
                            {{}, {}},
                            {dir.u16("f.txt"), {}}});
    ASSERT_TRUE(read);
    EXPECT_EQ(*read, (TDroppedFiles{{dir.u16("f.txt"), uri, {}},
                                    {{}, away, why},
                                    {dir.u16("f.txt"), dir.u16("f.txt"), {}}}))
        << "a location's path is expanded as a path is; an item of neither is left out";
}

TEST(DroppedLocations, ADropOfOnlyALocationWithoutAPathStillYieldsIt)
{
    const auto read = Read({{{}, {u"mtp://phone/DCIM/a.jpg", u"why"}}});
    ASSERT_TRUE(read);
    EXPECT_EQ(*read, (TDroppedFiles{{{}, u"mtp://phone/DCIM/a.jpg", u"why"}}));
}

} // namespace
