// Two thousand drops in a row on the main window, of files, folders,
// missing paths and items without named streams, under both strategies:
// no descriptor, drop handle or memory is kept from one drop to the next.
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/adsf.h"
#include "platform/forms/test_driver.h"
#include "streams/ADSUtils.h"
#include "tests/faults/fault_support.h"
#include "tests/faults/process_usage.h"
#include "tests/support/drop_handle.h"
#include "tests/support/forms_support.h"
#include "tests/support/test_volume.h"
#include "tests/support/stream_binding.h"

namespace fs = std::filesystem;

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool FreedMemoryIsHeldBack = true; // the address checker's quarantine
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
// Asked in an #if of its own: a preprocessor without __has_feature could not parse the call, even
// behind a defined() on the same line.
constexpr bool FreedMemoryIsHeldBack = true;
#else
constexpr bool FreedMemoryIsHeldBack = false;
#endif
#else
constexpr bool FreedMemoryIsHeldBack = false;
#endif

// Spread over the five targets this is 400 drops each. The tolerance below, 65536 bytes, then
// allows about 32 bytes per drop.
constexpr int Drops = 2000;
constexpr int WarmUpDrops = 200;
// Sixteen pages: far less than a few hundred bytes kept per drop would add.
constexpr std::size_t MemoryTolerance = 64 << 10;

// Holds the items to drop and drops them in turn; the window itself belongs to the test.
class ManyDrops : public ::testing::Test {
protected:
    testsupport::StreamFunctionsBound bound_;

    void SetUp() override
    {
        REQUIRE_NTFS();
        ntfs = std::make_unique<testsupport::ScratchDir>(testsupport::NtfsTestParent());
        plain = std::make_unique<testsupport::ScratchDir>(testsupport::PlainTestParent());
        testsupport::WriteBytes(ntfs->path() / "f.txt", "main");
        testsupport::WriteBytes(ntfs->path() / "f.txt:ZZZ", std::string(36, 'Z'));
        testsupport::WriteBytes(ntfs->path() / "f.txt:binary", faults::Pattern(100000));
        // The escape ends before the S, which is no hexadecimal digit; a name going on with A to F
        // would be read as part of the number.
        testsupport::WriteBytes(ntfs->path() / "f.txt:\x05Summary", "ctl");
        fs::create_directory(ntfs->path() / "folder");
        testsupport::WriteBytes(ntfs->path() / "folder:ADS on Folder", "on the folder");
        testsupport::WriteBytes(plain->path() / "plain.txt", "no streams here");
        // "missing" is never created, one drop carries two paths at once, and the last names a
        // stream instead of a file.
        targets = {{ntfs->u16("f.txt")}, {ntfs->u16("folder")}, {ntfs->u16("missing")},
                   {plain->u16("plain.txt"), ntfs->u16("f.txt")}, {ntfs->u16("f.txt:binary")}};
    }

    // The strategy changes with every drop and the target goes round in fives. As five is odd, ten
    // drops cover all pairs: the first target comes at 0 with the box checked and at 5 with it
    // cleared.
    void DropMany(app::TADSForm& form, int count)
    {
        for (int i = 0; i < count; ++i) {
            testsupport::SetChecked(testsupport::Get<forms::TCheckBox>(form, u"UseAPICBox"), i % 2 == 0);
            // A failed assertion leaves only this method; the calling test goes on and ends as
            // failed.
            ASSERT_TRUE(forms::testdriver::Drop(form, targets[static_cast<std::size_t>(i) % targets.size()]));
        }
    }

    std::unique_ptr<testsupport::ScratchDir> ntfs, plain;
    std::vector<std::vector<std::u16string>> targets;
};

TEST_F(ManyDrops, KeepNothingFromOneDropToTheNext)
{
    app::TADSForm form;
    form.Show();
    DropMany(form, WarmUpDrops);
    // Measured after the warm-up, so that what the first drops allocate once and keep does not
    // count as growth.
    const std::size_t descriptors = faults::OpenDescriptors();
    const std::size_t resident = faults::ResidentBytes();

    DropMany(form, Drops);

    EXPECT_EQ(faults::OpenDescriptors(), descriptors);
    EXPECT_EQ(testsupport::UnfinishedDropHandles(), 0u);
    // The sizes are unsigned. Had memory shrunk from 50 to 49 MB, the smaller value is subtracted
    // and the growth is 0, not a huge wrapped number.
    const std::size_t grown = faults::ResidentBytes() - std::min(resident, faults::ResidentBytes());
    // Recorded under the address checker too, where the limit is not applied.
    RecordProperty("resident_growth_bytes", std::to_string(grown));
    if (!FreedMemoryIsHeldBack) {
        EXPECT_LT(grown, MemoryTolerance);
    }
    // And the window still lists as on its first drop.
    testsupport::SetChecked(testsupport::Get<forms::TCheckBox>(form, u"UseAPICBox"), false);
    ASSERT_TRUE(forms::testdriver::Drop(form, {ntfs->u16("f.txt")}));
    // Neither the order of writing nor that of character codes: ":binary" comes before ":ZZZ", as
    // it does when case is ignored. The sizes below follow the same order.
    EXPECT_EQ(form.StreamNames(), (std::vector<std::u16string>{u"::$DATA", u":\x05Summary:$DATA", u":binary:$DATA",
                                                                u":ZZZ:$DATA"}));
    EXPECT_EQ(form.StreamSizes(), (std::vector<std::int64_t>{4, 3, 100000, 36}));
}

} // namespace
