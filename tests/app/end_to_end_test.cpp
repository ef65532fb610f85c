// The whole road on the NTFS volume: the button writes the test data, a
// drop lists it, and every alternate stream is saved through the dialogs.
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QListWidget>
#include <QPushButton>
#include <QStatusBar>

#include "app/adsf.h"
#include "platform/testseam.h"
#include "streams/ADSUtils.h"
#include "tests/support/drop.h"
#include "tests/support/modal.h"
#include "tests/support/test_data_bytes.h"
#include "tests/support/test_volume.h"

namespace {

namespace fs = std::filesystem;
using testsupport::ReadBytes;
using Texts = std::vector<std::u16string>;

using testsupport::BomLe;
using testsupport::InDirectory;

Texts Rows(const app::TADSForm& form)
{
    Texts rows;
    for (int i = 0; i < form.ADSLBox->count(); ++i)
        rows.push_back(form.ADSLBox->item(i)->text().toStdU16String());
    return rows;
}

class MakeButtonTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::testseam::Reset();
        ads::BindStreamFunctions();
    }
    void TearDown() override
    {
        ads::ReleaseStreamFunctions();
        platform::testseam::Reset();
    }

    app::TADSForm form_;
};

TEST_F(MakeButtonTest, WritesTheTestDataIntoTheCurrentDirectoryAndAgainTheSame)
{
    REQUIRE_NTFS();
    testsupport::ScratchDir dir(testsupport::NtfsTestParent());
    InDirectory here(dir.path());
    for (int press = 0; press < 2; ++press) {
        form_.MakeBtn->click();
        EXPECT_EQ(ReadBytes(dir.path() / "velmora.txt"), BomLe("ABCDEFG"));
        EXPECT_EQ(ReadBytes(dir.path() / "velmora.txt:ZZZ"), BomLe(std::string(17, 'Z')));
        EXPECT_EQ(ReadBytes(dir.path() / "velmora.txt:binary"), testsupport::BinaryStreamBytes());
        EXPECT_EQ(ReadBytes(dir.path() / "velmora.txt:雲海石灯"), testsupport::HaikuStreamBytes());
        EXPECT_EQ(ReadBytes(dir.path() / "velmora:ADS on Folder"), BomLe("ADS on Folder Data"));
    }
    EXPECT_EQ(fs::current_path(), dir.path());
}

TEST_F(MakeButtonTest, WithoutNamedStreamsReportsTheFirstStreamThatCannotBeCreated)
{
    testsupport::ScratchDir dir(testsupport::PlainTestParent());
    InDirectory here(dir.path());
    QString shown;
    testsupport::WhenMessageBox(&shown);
    form_.show();
    form_.MakeBtn->click();
    EXPECT_EQ(shown.toStdString(), "Cannot create file \"" + (dir.path() / "velmora.txt:ZZZ").string() +
                                       "\". The filename, directory name, or volume label syntax is incorrect");
    EXPECT_EQ(ReadBytes(dir.path() / "velmora.txt"), BomLe("ABCDEFG"));
    EXPECT_FALSE(fs::exists(dir.path() / "velmora"));
    EXPECT_TRUE(form_.isVisible());
}

TEST_F(MakeButtonTest, TheWrittenDataListsAsExpectedUnderBothStrategies)
{
    REQUIRE_NTFS();
    testsupport::ScratchDir dir(testsupport::NtfsTestParent());
    InDirectory here(dir.path());
    form_.MakeBtn->click();
    for (const bool useApi : {true, false}) {
        form_.UseAPICBox->setChecked(useApi);
        ASSERT_TRUE(testsupport::DropFiles(form_, {dir.u16("velmora.txt")}));
        EXPECT_EQ(Rows(form_), (Texts{u"name=<::$DATA>, size=16", u"name=<:binary:$DATA>, size=1000000",
                                      u"name=<:ZZZ:$DATA>, size=36", u"name=<:雲海石灯:$DATA>, size=22"}))
            << "find-stream functions: " << useApi;
        ASSERT_TRUE(testsupport::DropFiles(form_, {dir.u16("velmora")}));
        EXPECT_EQ(Rows(form_), (Texts{u"name=<:ADS on Folder:$DATA>, size=38"})) << useApi;
        EXPECT_EQ(form_.StsBar->currentMessage(), "ok!");
    }
}

} // namespace
