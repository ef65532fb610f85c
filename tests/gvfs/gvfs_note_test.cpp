// Which folders are a share opened by the file manager, and the command
// their note writes out: a mount table of the test's own names the folder's
// device as gvfsd-fuse's mount, so that share folders of any name can be
// made, as GVfs names them (each value percent-encoded). The command is
// text to copy: every word a shell would split or expand is quoted.
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/sysmacros.h>

#include "platform/hidden_streams.h"
#include "platform/hidden_streams_testseam.h"
#include "tests/faults/fault_support.h"
#include "tests/support/stream_binding.h"
#include "tests/support/mount_points.h"
#include "tests/support/test_volume.h"

namespace fs = std::filesystem;

namespace {

const std::u16string NoteHead = u" \u2013 the file manager's connection to a share cannot list named streams; to see "
                                u"them, mount the share with the kernel's client: ";

class GvfsFolders : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string reason;
        if (!testsupport::PlainFsAvailable(&reason))
            GTEST_SKIP() << reason;
        mount_ = std::make_unique<testsupport::ScratchDir>(testsupport::PlainTestParent());
        tables_ = std::make_unique<testsupport::ScratchDir>(testsupport::PlainTestParent());
    }
    void TearDown() override { platform::testseam::ReadMountTableFrom(""); }

    // The table names the scratch folder's device a mount of `type` there.
    void MountedAs(const std::string& type)
    {
        struct stat st {};
        ASSERT_EQ(::stat(mount_->path().c_str(), &st), 0);
        const fs::path table = tables_->path() / (type + ".mountinfo");
        testsupport::WriteBytes(table, "25 1 8:1 / / rw,relatime - ext4 /dev/sda1 rw\n36 25 "
                                           + std::to_string(major(st.st_dev)) + ":" + std::to_string(minor(st.st_dev))
                                           + " / " + testsupport::EncodeMountInfoPath(mount_->path().string()) + " rw,nosuid,nodev,relatime - " + type
                                           + " gvfsd-fuse rw,user_id=0,group_id=0\n");
        platform::testseam::ReadMountTableFrom(table.string());
    }

    // f.txt in the folder `folder` of the mount, as a path the program takes.
    std::u16string FileIn(const std::string& folder)
    {
        fs::create_directories(mount_->path() / folder / "sub");
        testsupport::WriteBytes(mount_->path() / folder / "sub" / "f.txt", "main");
        return testsupport::U16(mount_->path() / folder / "sub" / "f.txt");
    }

    testsupport::StreamFunctionsBound bound_;
    std::unique_ptr<testsupport::ScratchDir> mount_, tables_;
};

struct ShareCase {
    const char* folder;
    const char16_t* command; // empty: no note
};

TEST_F(GvfsFolders, EachShareFolderGetsTheCommandForItsShare)
{
    MountedAs("fuse.gvfsd-fuse");
    const std::vector<ShareCase> cases{
        {"smb-share:server=127.0.0.1,share=typed",
         u"sudo mount -t cifs //127.0.0.1/typed /mnt/typed -o username=USER,nomapposix,noserverino"},
        {"smb-share:domain=WORK,port=4450,server=nas.local,share=my%20files,user=ann",
         u"sudo mount -t cifs '//nas.local/my files' '/mnt/my files' -o "
         u"port=4450,username=ann,domain=WORK,nomapposix,noserverino"},
        {"smb-share:server=host,share=x%27%3B%20rm%20-rf%20~%24%28id%29",
         u"sudo mount -t cifs '//host/x'\\''; rm -rf ~$(id)' '/mnt/x'\\''; rm -rf ~$(id)' -o "
         u"username=USER,nomapposix,noserverino"},
        {"smb-share:server=host,share=a%2Fb",
         u"sudo mount -t cifs //host/a/b /mnt/a_b -o username=USER,nomapposix,noserverino"},
        {"sftp:host=example.org,user=ann", u""},
        {"mtp:host=Phone", u""},
    };
    for (const auto& shareCase : cases) {
        SCOPED_TRACE(shareCase.folder);
        const std::u16string file = FileIn(shareCase.folder);
        const std::u16string command = shareCase.command;
        EXPECT_EQ(platform::HiddenStreamsNote(file), command.empty() ? u"" : NoteHead + command);
        for (const bool backupWalk : {false, true})
            EXPECT_EQ(faults::ListAll(file, backupWalk).streams, (std::vector<faults::Listed>{{u"::$DATA", 4}}));
    }
}

TEST_F(GvfsFolders, AShareFolderNameOffGvfsIsNoShare)
{
    MountedAs("ext4");
    EXPECT_EQ(platform::HiddenStreamsNote(FileIn("smb-share:server=127.0.0.1,share=typed")), u"");
}

} // namespace
