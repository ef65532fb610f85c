// Which attributes a listing takes as streams, in either form, and with
// what name and size: attribute names as any program may set them, with a
// byte Windows cannot hold at each place, types that are almost ":$DATA",
// names shorter than the prefix. Set with setxattr on a file of the test's
// own on the build folder's file system.
#include <algorithm>
#include <cerrno>
#include <optional>
#include <string>
#include <vector>

#include <sys/xattr.h>

#include <gtest/gtest.h>

#include "platform/posix/volumes/dos_streams.h"
#include "tests/support/test_volume.h"

namespace {

using platform::posix::AttributeForm;

struct Visit {
    std::string name;
    std::string attribute;
    LONGLONG size = 0;
    bool operator==(const Visit&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Visit& visit)
{
    return out << "{" << visit.name << ", " << visit.attribute << ", " << visit.size << "}";
}

// The names of a file's attributes in the file system's order.
std::vector<std::string> AttributeNames(const std::string& path)
{
    std::string list(XATTR_LIST_MAX, '\0');
    const ssize_t got = ::listxattr(path.c_str(), list.data(), list.size());
    EXPECT_GE(got, 0) << "listxattr " << path << ": errno " << errno;
    std::vector<std::string> names;
    for (std::size_t at = 0; at < static_cast<std::size_t>(std::max<ssize_t>(got, 0));) {
        names.emplace_back(list.c_str() + at);
        at += names.back().size() + 1;
    }
    return names;
}

std::vector<Visit> Walk(AttributeForm form, const std::string& path)
{
    std::vector<Visit> visits;
    const int error = platform::posix::VisitAttributeStreams(
        form, path, true, [&](std::string_view name, std::string_view attribute, LONGLONG size) {
            visits.push_back({std::string(name), std::string(attribute), size});
        });
    EXPECT_EQ(error, 0);
    return visits;
}

// An attribute, and the stream a file server's form and ntfs-3g's form
// each take it for (none where it is no stream of that form).
struct Case {
    std::string attribute;
    std::optional<std::string> server;
    std::optional<std::string> ntfs;
};

class AttributeStreamWalk : public testing::Test {
protected:
    void SetUp() override { REQUIRE_PLAIN_FS(); }

    // Sets each case's attribute, its value k % 16 bytes and a NUL for the
    // k-th (ext4 keeps about 4 KB of attributes a file); then checks that each form's walk visits what the cases say,
    // in the file system's order, each with its size.
    void SetAndWalk(const std::vector<Case>& cases)
    {
        testsupport::WriteBytes(file_, "main");
        for (std::size_t k = 0; k < cases.size(); ++k) {
            const std::string value = std::string(k % 16, 'v') + '\0';
            ASSERT_EQ(::setxattr(file_.c_str(), cases[k].attribute.c_str(), value.data(), value.size(), 0), 0)
                << cases[k].attribute << ": errno " << errno;
        }
        std::vector<Visit> server;
        std::vector<Visit> ntfs;
        for (const std::string& attribute : AttributeNames(file_)) {
            for (std::size_t k = 0; k < cases.size(); ++k) {
                if (cases[k].attribute != attribute)
                    continue;
                const auto size = static_cast<LONGLONG>(k % 16);
                if (cases[k].server)
                    server.push_back({*cases[k].server, attribute, size});
                if (cases[k].ntfs)
                    ntfs.push_back({*cases[k].ntfs, attribute, size + 1}); // ntfs-3g's values keep every byte
            }
        }
        EXPECT_EQ(Walk(AttributeForm::Server, file_), server);
        EXPECT_EQ(Walk(AttributeForm::Ntfs, file_), ntfs);
        // An attribute taken alone names the same stream, but for a file
        // server's untyped one whose typed form is there too.
        for (const Case& c : cases) {
            SCOPED_TRACE(c.attribute);
            const bool typedFormSet = std::any_of(cases.begin(), cases.end(),
                                                  [&](const Case& other) { return other.attribute == c.attribute + ":$DATA"; });
            if (!typedFormSet) {
                EXPECT_EQ(platform::posix::AttributeStreamName(AttributeForm::Server, c.attribute), c.server);
            }
            EXPECT_EQ(platform::posix::AttributeStreamName(AttributeForm::Ntfs, c.attribute), c.ntfs);
        }
    }

    testsupport::ScratchDir dir_{testsupport::PlainTestParent()};
    const std::string file_ = (dir_.path() / "f.txt").string();
};

TEST_F(AttributeStreamWalk, BytesWindowsCannotHoldLeaveANameOutWhereverTheyStand)
{
    std::vector<Case> cases{{"user.DosStream.kept:$DATA", "kept", std::nullopt}};
    // Each of '/', '\' and ':' first, second, in the middle and last of a
    // name of either form.
    for (const char bad : {'/', '\\', ':'})
        for (const std::string& name : {std::string(1, bad) + "abcdefghij", "a" + std::string(1, bad) + "bcdefghij",
                                        "abcde" + std::string(1, bad) + "fghij", "abcdefghij" + std::string(1, bad)}) {
            cases.push_back({"user.DosStream." + name + ":$DATA", std::nullopt, std::nullopt});
            cases.push_back({"user.DosStream." + name, std::nullopt, std::nullopt});
            cases.push_back({"user." + name, std::nullopt, std::nullopt});
        }
    SetAndWalk(cases);
}

TEST_F(AttributeStreamWalk, OnlyAFinalColonAndDollarDataIsTheType)
{
    SetAndWalk({
        {"user.DosStream.typed:$DATA", "typed", std::nullopt},
        {"user.DosStream.untyped", "untyped", "DosStream.untyped"},
        {"user.DosStream.caf\xC3\xA9\xFF:$DATA", "caf\xC3\xA9\xFF", std::nullopt},
        {"user.DosStream.a:$DAT", std::nullopt, std::nullopt},
        {"user.DosStream.b:$DATAX", std::nullopt, std::nullopt},
        {"user.DosStream.c:$data", std::nullopt, std::nullopt},
        {"user.DosStream.d::$DATA", std::nullopt, std::nullopt},
        {"user.DosStream.e:$DATA:$DATA", std::nullopt, std::nullopt},
        {"user.DosStream.f:", std::nullopt, std::nullopt},
        {"user.DosStream.g:x:$DATA", std::nullopt, std::nullopt},
        {"user.DosStream.:$DATA", std::nullopt, std::nullopt},
        {"user.DosStream.$DATA", "$DATA", "DosStream.$DATA"},
    });
}

TEST_F(AttributeStreamWalk, OnlyTheWholePrefixMakesAStream)
{
    SetAndWalk({
        {"user.DosStream.", std::nullopt, "DosStream."},
        {"user.DosStrea", std::nullopt, "DosStrea"},
        {"user.DosStreamX.a", std::nullopt, "DosStreamX.a"},
        {"user.dosstream.b:$DATA", std::nullopt, std::nullopt},
        {"user.x", std::nullopt, "x"},
        {"user.DosStream.s", "s", "DosStream.s"},
        // A name that holds another stream's whole attribute after a byte
        // that leaves it out is still one attribute.
        {"user.junk/user.DosStream.inner:$DATA", std::nullopt, std::nullopt},
        {"user.DosStream.a\\user.DosStream.inner:$DATA", std::nullopt, std::nullopt},
        {"user.DosStream.inner:$DATA", "inner", std::nullopt},
        {"user.junk/user.inner", std::nullopt, std::nullopt},
        {"user.inner", std::nullopt, "inner"},
    });
}

TEST_F(AttributeStreamWalk, AStreamOfBothFormsIsItsTypedAttributeOnce)
{
    SetAndWalk({
        {"user.DosStream.both", std::nullopt, "DosStream.both"},
        {"user.DosStream.both:$DATA", "both", std::nullopt},
        {"user.DosStream.alone", "alone", "DosStream.alone"},
    });
}

// The longest name an attribute leaves room for, and names that end the
// list, where no byte follows.
TEST_F(AttributeStreamWalk, NamesOfEveryLengthUpToTheLongest)
{
    std::vector<Case> cases;
    for (const std::size_t length : {1, 2, 7, 8, 9, 15, 16, 17, 234}) {
        const std::string name(length, 'n');
        cases.push_back({"user.DosStream." + name + ":$DATA", name, std::nullopt});
    }
    cases.push_back({"user." + std::string(250, 'm'), std::nullopt, std::string(250, 'm')});
    SetAndWalk(cases);
}

TEST_F(AttributeStreamWalk, AListOfOneNameShorterThanThePrefix)
{
    SetAndWalk({{"user.Dos", std::nullopt, "Dos"}});
}

} // namespace
