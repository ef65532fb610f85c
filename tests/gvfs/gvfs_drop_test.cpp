// Shares as a GTK file manager opens them: a real gvfsd with gvfsd-smb on
// the Samba test server's share and gvfsd-fuse showing it as a local
// folder. The window is dropped the smb:// location exactly as a file
// manager puts it into text/uri-list, and the local folder's path as GNOME's
// Files gives it, under both strategies; locations that GIO gives no path.
#include <cctype>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/adsf.h"
#include "platform/forms/test_driver.h"
#include "tests/gvfs/gvfs_session.h"
#include "tests/samba/samba_server.h"
#include "tests/support/forms_support.h"
#include "tests/support/stream_binding.h"
#include "tests/support/test_volume.h"

namespace {

namespace td = forms::testdriver;
using Rows = std::vector<std::u16string>;

const std::u16string NotOpen =
    u"not listed: the location is not open \u2013 open it in the file manager first, then drop it again";

std::u16string Label(const app::TADSForm& form)
{
    return td::Caption(testsupport::Get<forms::TLabel>(form, u"TrgLB"));
}
std::u16string Status(const app::TADSForm& form)
{
    return td::StatusText(testsupport::Get<forms::TStatusBar>(form, u"StsBar"));
}
Rows RowsOf(const app::TADSForm& form) { return td::Rows(testsupport::Get<forms::TListBox>(form, u"ADSLBox")); }

// A path as a URI holds it: bytes a path segment cannot hold as they are
// (a space, a non-ASCII letter, '%') percent-encoded, as file managers send
// them.
std::string UriPath(const std::string& path)
{
    static const std::string kept = "-._~!$&'()*+,;=:@/";
    std::string encoded;
    for (const char c : path) {
        const auto byte = static_cast<unsigned char>(c);
        if ((byte < 0x80 && std::isalnum(byte)) || kept.find(c) != std::string::npos) {
            encoded += c;
        } else {
            static const char hex[] = "0123456789ABCDEF";
            encoded += '%';
            encoded += hex[byte >> 4];
            encoded += hex[byte & 0xF];
        }
    }
    return encoded;
}

std::string ShareUri()
{
    std::string reason;
    return gvfstest::Running(&reason).uri;
}

// "ok!" and the note, said once, with the command for this share.
std::u16string ShareStatus()
{
    std::string reason;
    return u"ok! \u2013 the file manager's connection to a share cannot list named streams; to see them, mount the "
           u"share with the kernel's client: sudo mount -t cifs //127.0.0.1/typed /mnt/typed -o port="
        + testsupport::U16(gvfstest::Running(&reason).port) + u",username=USER,nomapposix,noserverino";
}

class GvfsDrop : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override
    {
        REQUIRE_GVFS();
        folder_ = std::make_unique<gvfstest::SharedFolder>();
        testsupport::SetChecked(testsupport::Get<forms::TCheckBox>(form_, u"UseAPICBox"), !GetParam());
    }

    // The location of `item` in the test's folder, percent-encoded as GIO
    // encodes it.
    std::string Uri(const std::string& encodedItem) const
    {
        return ShareUri() + "/" + folder_->Name() + "/" + encodedItem;
    }

    testsupport::StreamFunctionsBound bound_;
    std::unique_ptr<gvfstest::SharedFolder> folder_;
    app::TADSForm form_;
};

const Rows MainStreamRow{u"name=<::$DATA>, size=22"};

TEST_P(GvfsDrop, TheShareLocationListsThroughItsLocalFolder)
{
    const std::string uri = Uri("f.txt");
    ASSERT_TRUE(td::DropUriList(form_, uri + "\r\n")) << "the window refused the drag";
    EXPECT_EQ(Label(form_), testsupport::U16(uri));
    EXPECT_EQ(RowsOf(form_), MainStreamRow);
    EXPECT_EQ(form_.StreamNames(), std::vector<std::u16string>{u"::$DATA"});
    EXPECT_EQ(Status(form_), ShareStatus());
}

TEST_P(GvfsDrop, APercentEncodedNameIsTheFileItNames)
{
    folder_->Put("a b \xE9\x9B\xB2%.txt", "seven b"); // a b 雲%.txt
    const std::string uri = Uri("a%20b%20%E9%9B%B2%25.txt");
    ASSERT_TRUE(td::DropUriList(form_, uri + "\r\n"));
    EXPECT_EQ(Label(form_), testsupport::U16(uri)) << "the label shows the location as dropped";
    EXPECT_EQ(RowsOf(form_), Rows{u"name=<::$DATA>, size=7"});
    EXPECT_EQ(Status(form_), ShareStatus());
}

TEST_P(GvfsDrop, TheLocalFolderPathListsAsDropped)
{
    const std::u16string local = testsupport::U16(folder_->Local("f.txt"));
    ASSERT_TRUE(td::Drop(form_, {local}));
    EXPECT_EQ(Label(form_), local);
    EXPECT_EQ(RowsOf(form_), MainStreamRow);
    EXPECT_EQ(Status(form_), ShareStatus());
}

// A GVfs location that is no share (GVfs's local test backend over the
// server's own disk): the main stream and a plain "ok!", as on a file
// system without streams, though the same file on the disk itself lists
// the stream the server keeps there.
TEST_P(GvfsDrop, AnotherGvfsLocationListsTheMainStreamWithAPlainOk)
{
    const std::string onServer = folder_->OnServer("f.txt").string();
    ASSERT_TRUE(td::Drop(form_, {testsupport::U16(onServer)}));
    ASSERT_EQ(RowsOf(form_), (Rows{u"name=<::$DATA>, size=22", u"name=<:Zone.Identifier:$DATA>, size=26"}));
    const std::string uri = "localtest://" + UriPath(onServer);
    ASSERT_TRUE(td::DropUriList(form_, uri + "\r\n"));
    EXPECT_EQ(Label(form_), testsupport::U16(uri));
    EXPECT_EQ(RowsOf(form_), MainStreamRow);
    EXPECT_EQ(Status(form_), u"ok!");
}

TEST_P(GvfsDrop, AMissingFileOnTheOpenShareIsNotFound)
{
    const std::string uri = Uri("missing.txt");
    ASSERT_TRUE(td::DropUriList(form_, uri + "\r\n"));
    EXPECT_EQ(Label(form_), testsupport::U16(uri));
    EXPECT_EQ(RowsOf(form_), Rows{});
    EXPECT_EQ(Status(form_).substr(0, 7), u"err(2):");
}

TEST_P(GvfsDrop, OnlyTheFirstOfSeveralLocationsIsListed)
{
    folder_->Put("second.txt", "2");
    const std::string first = Uri("f.txt");
    ASSERT_TRUE(td::DropUriList(form_, first + "\r\n" + Uri("second.txt") + "\r\n"));
    EXPECT_EQ(Label(form_), testsupport::U16(first));
    EXPECT_EQ(RowsOf(form_), MainStreamRow);
}

INSTANTIATE_TEST_SUITE_P(Strategies, GvfsDrop, ::testing::Bool(),
                         [](const auto& test) { return test.param ? "backup_walk" : "find_stream"; });

// Locations GIO reaches but gives no local path: taken, shown, not listed,
// and the status says why and what to do; the listing before is gone.
class NoLocalPath : public ::testing::Test {
protected:
    void SetUp() override
    {
        REQUIRE_GVFS();
    }

    void DropAfterAListing(const std::string& uri)
    {
        gvfstest::SharedFolder folder;
        ASSERT_TRUE(td::DropUriList(form_, ShareUri() + "/" + folder.Name() + "/f.txt\r\n"));
        ASSERT_EQ(RowsOf(form_), MainStreamRow);
        ASSERT_TRUE(td::DropUriList(form_, uri + "\r\n")) << "the window refused the drag";
        EXPECT_EQ(Label(form_), testsupport::U16(uri));
        EXPECT_EQ(RowsOf(form_), Rows{});
        EXPECT_TRUE(form_.StreamNames().empty());
    }

    testsupport::StreamFunctionsBound bound_;
    app::TADSForm form_;
};

TEST_F(NoLocalPath, AShareThatIsNotOpen)
{
    DropAfterAListing("smb://127.0.0.1:1/other/f.txt");
    EXPECT_EQ(Status(form_), NotOpen);
}

TEST_F(NoLocalPath, ASchemeNothingServes)
{
    DropAfterAListing("velmora-none://host/f.txt");
    EXPECT_EQ(Status(form_), u"not listed: nothing here opens velmora-none:// locations \u2013 install GVfs "
                             u"(gvfs-backends, gvfs-fuse), open it in the file manager, then drop it again");
}

} // namespace
