// A desktop without GVfs (GIO's own local file system layer alone): a
// dropped smb:// location is taken, shown and told of.
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "app/adsf.h"
#include "platform/forms/test_driver.h"
#include "tests/support/forms_support.h"
#include "tests/support/test_volume.h"

namespace {

namespace td = forms::testdriver;

TEST(NoGvfs, AShareLocationIsTakenAndToldOf)
{
    ASSERT_STREQ(std::getenv("GIO_USE_VFS"), "local") << "run through ctest";
    const std::string uri = "smb://127.0.0.1:1/share/f%20x.txt";
    app::TADSForm form;
    ASSERT_TRUE(td::DropUriList(form, uri + "\r\n"));
    EXPECT_EQ(td::Caption(testsupport::Get<forms::TLabel>(form, u"TrgLB")), testsupport::U16(uri));
    EXPECT_TRUE(td::Rows(testsupport::Get<forms::TListBox>(form, u"ADSLBox")).empty());
    EXPECT_EQ(td::StatusText(testsupport::Get<forms::TStatusBar>(form, u"StsBar")),
              u"not listed: nothing here opens smb:// locations \u2013 install GVfs (gvfs-backends, gvfs-fuse), "
              u"open it in the file manager, then drop it again");
}

} // namespace
