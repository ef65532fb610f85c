// A share open in the file manager's connection without gvfsd-fuse: GIO
// reaches it but gives it no local folder. The drop is taken and says so.
#include <string>

#include <gtest/gtest.h>

#include "app/adsf.h"
#include "platform/forms/test_driver.h"
#include "tests/gvfs/gvfs_session.h"
#include "tests/samba/samba_server.h"
#include "tests/support/forms_support.h"
#include "tests/support/test_volume.h"

namespace {

namespace td = forms::testdriver;

TEST(NoLocalFolder, AnOpenShareWithoutGvfsdFuseIsTakenAndToldOf)
{
    REQUIRE_GVFS();
    std::string reason;
    const std::string uri = gvfstest::Running(&reason).uri + "/f.txt";
    app::TADSForm form;
    ASSERT_TRUE(td::DropUriList(form, uri + "\r\n"));
    EXPECT_EQ(td::Caption(testsupport::Get<forms::TLabel>(form, u"TrgLB")), testsupport::U16(uri));
    EXPECT_TRUE(td::Rows(testsupport::Get<forms::TListBox>(form, u"ADSLBox")).empty());
    EXPECT_EQ(td::StatusText(testsupport::Get<forms::TStatusBar>(form, u"StsBar")),
              u"not listed: the file manager's connection to it has no local folder (gvfsd-fuse is not running) "
              u"\u2013 start gvfsd-fuse, then drop it again");
}

} // namespace
