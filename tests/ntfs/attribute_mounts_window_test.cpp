// The main window after a drop on each way of mounting one NTFS volume,
// under both strategies: its rows, its status (a plain "ok!", the count
// and names of streams over 64 KiB the mount left out, or the note that
// the mount hides every stream), and each row saved byte for byte.
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/adsf.h"
#include "platform/forms/test_driver.h"
#include "tests/faults/copy_run.h"
#include "tests/faults/window_user.h"
#include "tests/ntfs/ntfs_mounts.h"
#include "tests/support/forms_support.h"
#include "tests/support/stream_binding.h"
#include "tests/support/test_volume.h"

namespace fs = std::filesystem;

namespace {

namespace td = forms::testdriver;
using ntfstest::Mount;
using Texts = std::vector<std::u16string>;

const std::u16string HiddenStatus =
    u"ok! \u2013 named streams are hidden by this mount; mount it with ntfs-3g -o streams_interface=windows";
const std::u16string BigLeftOutStatus = u"ok! \u2013 1 stream over 64 KiB not listed (\"big\"); to see it, "
                                        u"mount with ntfs-3g -o streams_interface=windows";

fs::path Root(Mount mount) { return ntfstest::MountOf(mount)->root(); }

std::u16string Row(const std::string& name, std::size_t size)
{
    return u"name=<:" + platform::FromUtf8(name) + u":$DATA>, size=" + platform::Decimal(static_cast<std::int64_t>(size));
}

const std::u16string MainRow = u"name=<::$DATA>, size=4";

// The rows of f.txt in the volume's order (names sort as NTFS sorts them:
// by their upper case).
Texts FileRows(Mount mount)
{
    if (mount == Mount::None)
        return {MainRow};
    Texts rows{MainRow, Row("big", 100000), Row("DosStream.x", 3), Row("edge", 65535), Row("empty", 0),
               Row("ends in NUL", 3), Row("exactly 64 KiB", 65536), Row("small", 100),
               Row("Zone.Identifier", 26), Row("\xE7\xA9\xBA", 5)};
    if (mount != Mount::Windows)
        rows.erase(rows.begin() + 1); // "big" cannot be carried by an attribute
    return rows;
}

struct Shown {
    Texts rows;
    std::u16string status;
    bool operator==(const Shown&) const = default;
};

void PrintTo(const Shown& shown, std::ostream* out)
{
    for (const auto& row : shown.rows)
        *out << platform::ToUtf8(row) << "; ";
    *out << "status \"" << platform::ToUtf8(shown.status) << "\"";
}

Shown Expected(Mount mount, const std::string& item)
{
    const bool hidden = mount == Mount::None;
    if (item == "d")
        return {hidden ? Texts{} : Texts{Row(ntfstest::FolderStream().name, ntfstest::FolderStream().bytes.size())},
                hidden ? HiddenStatus : u"ok!"};
    if (item == "g.txt")
        return {{MainRow}, hidden ? HiddenStatus : u"ok!"};
    const bool bigLeftOut = mount != Mount::Windows;
    return {FileRows(mount), hidden ? HiddenStatus : bigLeftOut ? BigLeftOutStatus : u"ok!"};
}

class MountWindow : public ::testing::TestWithParam<std::tuple<Mount, bool>> {
protected:
    void SetUp() override { REQUIRE_NTFS_MOUNTS(); }
    Mount mount() const { return std::get<0>(GetParam()); }
    bool BackupWalk() const { return std::get<1>(GetParam()); }
    testsupport::StreamFunctionsBound bound_;
};

TEST_P(MountWindow, DropShowsTheRowsAndTheStatus)
{
    app::TADSForm form;
    testsupport::SetChecked(testsupport::Get<forms::TCheckBox>(form, u"UseAPICBox"), !BackupWalk());
    for (const std::string item : {"f.txt", "g.txt", "d"}) {
        SCOPED_TRACE(item);
        ASSERT_TRUE(td::Drop(form, {testsupport::U16(Root(mount()) / item)}));
        const Shown shown{td::Rows(testsupport::Get<forms::TListBox>(form, u"ADSLBox")),
                          td::StatusText(testsupport::Get<forms::TStatusBar>(form, u"StsBar"))};
        EXPECT_EQ(shown, Expected(mount(), item));
    }
}

INSTANTIATE_TEST_SUITE_P(Mounts, MountWindow, ntfstest::EveryMountAndStrategy(), ntfstest::MountAndStrategyName);

// Streams over 64 KiB: the first three named in the volume's order, a long
// name shortened, the rest counted.
TEST_P(MountWindow, ManyStreamsLeftOutAreCountedAndTheFirstNamed)
{
    app::TADSForm form;
    testsupport::SetChecked(testsupport::Get<forms::TCheckBox>(form, u"UseAPICBox"), !BackupWalk());
    ASSERT_TRUE(td::Drop(form, {testsupport::U16(Root(mount()) / "many-large.txt")}));
    const Shown shown{td::Rows(testsupport::Get<forms::TListBox>(form, u"ADSLBox")),
                      td::StatusText(testsupport::Get<forms::TStatusBar>(form, u"StsBar"))};
    if (mount() == Mount::None) {
        EXPECT_EQ(shown, (Shown{{MainRow}, HiddenStatus}));
    } else if (mount() == Mount::Windows) {
        EXPECT_EQ(shown.rows.size(), ntfstest::ManyLargeStreams().size() + 1);
        EXPECT_EQ(shown.status, u"ok!");
    } else {
        EXPECT_EQ(shown, (Shown{{MainRow, Row("small", 4)},
                                u"ok! \u2013 5 streams over 64 KiB not listed (\"a large one\", \"b large one\", "
                                u"\"c stream with a name longer than the st\u2026\" and 2 more); to see them, "
                                u"mount with ntfs-3g -o streams_interface=windows"}));
    }
}

const std::u16string ManyNamesStatus = u"ok! \u2013 named streams not listed: their names are more than this "
                                      u"mount can list; to see them, mount with ntfs-3g -o streams_interface=windows";

Shown DropOn(app::TADSForm& form, const fs::path& item)
{
    EXPECT_TRUE(td::Drop(form, {testsupport::U16(item)}));
    return {td::Rows(testsupport::Get<forms::TListBox>(form, u"ADSLBox")),
            td::StatusText(testsupport::Get<forms::TStatusBar>(form, u"StsBar"))};
}

Texts RowsOf(const std::vector<ntfstest::StreamBytes>& streams)
{
    Texts rows;
    for (const auto& stream : streams)
        rows.push_back(Row(stream.name, stream.bytes.size()));
    return rows;
}

// Streams a mount cannot reach are told of, never lost without a word: a
// list of names longer than Linux reads, exactly as many streams over
// 64 KiB as the status names (a name of the longest length shown whole,
// another cut before a character beyond the BMP, not inside it), and a
// placeholder's own streams, which Linux keeps off links.
TEST_P(MountWindow, WhatTheMountCannotReachIsToldOf)
{
    Texts manyNames{MainRow};
    for (int i = 0; i < ntfstest::ManyNamesCount; ++i)
        manyNames.push_back(Row(ntfstest::ManyNamesStream(i), 1));
    Texts threeLarge{MainRow};
    for (const auto& row : RowsOf(ntfstest::ThreeLargeStreams()))
        threeLarge.push_back(row);
    const std::u16string threeLeftOut
        = u"ok! \u2013 3 streams over 64 KiB not listed (\"a name of exactly forty characters whole\", "
          u"\"b name whose cut would fall inside it.\u2026\", \"c large one\"); to see them, mount with ntfs-3g "
          u"-o streams_interface=windows";
    struct Case {
        const char* item;
        Shown windows;
        Shown attributes;
    };
    const Case cases[] = {
        {"many-names.txt", {manyNames, u"ok!"}, {{MainRow}, ManyNamesStatus}},
        {"three-large.txt", {threeLarge, u"ok!"}, {{MainRow}, threeLeftOut}},
        {"cloud", {RowsOf(ntfstest::PlaceholderStreams()), u"ok!"}, {{}, HiddenStatus}},
    };
    app::TADSForm form;
    testsupport::SetChecked(testsupport::Get<forms::TCheckBox>(form, u"UseAPICBox"), !BackupWalk());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        Shown expected = mount() == Mount::Windows ? c.windows : c.attributes;
        if (mount() == Mount::None) {
            expected.status = HiddenStatus;
            expected.rows.resize(std::string(c.item) == "cloud" ? 0 : 1);
        }
        EXPECT_EQ(DropOn(form, Root(mount()) / c.item), expected);
    }
    const Shown dangling = DropOn(form, Root(mount()) / "dangling");
    EXPECT_EQ(dangling.rows, Texts{});
    EXPECT_EQ(dangling.status.substr(0, 7), u"err(2):");
}

class MountSave : public ::testing::TestWithParam<std::tuple<Mount, bool>> {
protected:
    void SetUp() override
    {
        REQUIRE_NTFS_MOUNTS();
        faults::WarmUpWindows();
    }
    Mount mount() const { return std::get<0>(GetParam()); }
    bool BackupWalk() const { return std::get<1>(GetParam()); }
    testsupport::StreamFunctionsBound bound_;
};

// Each named row of the file and of the folder, double-clicked and saved.
TEST_P(MountSave, DoubleClickSavesEachStreamByteForByte)
{
    testsupport::ScratchDir out(testsupport::PlainTestParent());
    app::TADSForm form;
    form.Show();
    testsupport::SetChecked(testsupport::Get<forms::TCheckBox>(form, u"UseAPICBox"), !BackupWalk());
    for (const std::string item : {"f.txt", "d"}) {
        ASSERT_TRUE(td::Drop(form, {testsupport::U16(Root(mount()) / item)}));
        ASSERT_EQ(form.StreamNames().size(), Expected(mount(), item).rows.size());
        for (const faults::SavedRow& saved : faults::SaveEachNamedRow(form, item, out.path())) {
            SCOPED_TRACE(saved.name);
            EXPECT_EQ(saved.bytes, ntfstest::WrittenBytes(item, saved.name));
        }
    }
}

// Saving reads the same bytes whichever strategy listed them: each mount
// under one strategy, the attribute mounts under both.
INSTANTIATE_TEST_SUITE_P(Mounts, MountSave,
                         ::testing::Values(std::tuple{Mount::Windows, false}, std::tuple{Mount::Defaults, false},
                                           std::tuple{Mount::Defaults, true}, std::tuple{Mount::Xattr, true},
                                           std::tuple{Mount::LowNtfs, false}),
                         ntfstest::MountAndStrategyName);

} // namespace
