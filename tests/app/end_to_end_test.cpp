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
#include "tests/support/test_volume.h"

namespace {

namespace fs = std::filesystem;
using testsupport::ReadBytes;
using Texts = std::vector<std::u16string>;

// The process's current directory is `dir` while the object lives.
class InDirectory {
public:
    explicit InDirectory(const fs::path& dir) : previous_(fs::current_path()) { fs::current_path(dir); }
    ~InDirectory() { fs::current_path(previous_); }
    InDirectory(const InDirectory&) = delete;
    InDirectory& operator=(const InDirectory&) = delete;

private:
    fs::path previous_;
};

// The test data's bytes, written out here independently of the program.
std::string Le(const std::string& ascii)
{
    std::string bytes = "\xFF\xFE";
    for (char c : ascii)
        bytes += std::string{c, '\0'};
    return bytes;
}

std::string BinaryBytes()
{
    std::string bytes(1000000, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>((i / 1000 + 1) % 256);
    return bytes;
}

const std::string HaikuBytes("\xFF\xFE\xE4\x53\x60\x6C\x84\x30\xD9\x86\xDB\x98\xBC\x8F"
                             "\x80\x30\x34\x6C\x6E\x30\xF3\x97",
                             22);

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
        EXPECT_EQ(ReadBytes(dir.path() / "velmora.txt"), Le("ABCDEFG"));
        EXPECT_EQ(ReadBytes(dir.path() / "velmora.txt:ZZZ"), Le(std::string(17, 'Z')));
        EXPECT_EQ(ReadBytes(dir.path() / "velmora.txt:binary"), BinaryBytes());
        EXPECT_EQ(ReadBytes(dir.path() / "velmora.txt:雲海石灯"), HaikuBytes);
        EXPECT_EQ(ReadBytes(dir.path() / "velmora:ADS on Folder"), Le("ADS on Folder Data"));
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
    EXPECT_EQ(ReadBytes(dir.path() / "velmora.txt"), Le("ABCDEFG"));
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
