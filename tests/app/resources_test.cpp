// The program's Windows resources, built from its own resource script into
// this test: the icon, the version numbers and the manifest.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/win32.h"
#include "tests/support/wine.h"

namespace {

// Searches the running executable, which is what the null module stands for, and returns an empty
// string when the resource is missing. The length comes from SizeofResource, since resource data
// need not end in a zero.
std::string ResourceBytes(const wchar_t* name, const wchar_t* type)
{
    HRSRC found = FindResourceW(nullptr, name, type);
    if (!found)
        return {};
    const auto* bytes = static_cast<const char*>(LockResource(LoadResource(nullptr, found)));
    return std::string(bytes, SizeofResource(nullptr, found));
}

// The version block of this executable, as the shell reads it.
std::vector<BYTE> VersionBlock()
{
    wchar_t self[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    DWORD ignored = 0;
    // The size is 0 when the file has no version block; the empty vector then skips the read, and
    // the caller gets an empty block for either failure.
    std::vector<BYTE> block(GetFileVersionInfoSizeW(self, &ignored));
    if (block.empty() || !GetFileVersionInfoW(self, 0, static_cast<DWORD>(block.size()), block.data()))
        return {};
    return block;
}

std::wstring VersionText(const std::vector<BYTE>& block, const wchar_t* key)
{
    void* value = nullptr;
    UINT length = 0;
    const std::wstring path = std::wstring(L"\\StringFileInfo\\040904B0\\") + key;
    if (!VerQueryValueW(block.data(), path.c_str(), &value, &length) || length == 0)
        return {};
    return std::wstring(static_cast<const wchar_t*>(value), length - 1);
}

TEST(ResourcesTest, FileVersionIs1100AndProductVersionIs1000)
{
    const std::vector<BYTE> block = VersionBlock();
    ASSERT_FALSE(block.empty());
    void* value = nullptr;
    UINT length = 0;
    // The root path yields the fixed part of the version data. value points into block, so block
    // must outlive it.
    ASSERT_TRUE(VerQueryValueW(block.data(), L"\\", &value, &length));
    const auto* fixed = static_cast<const VS_FIXEDFILEINFO*>(value);
    // MAKELONG takes the low word first: MAKELONG(1, 1) is 0x00010001 for 1.1, MAKELONG(0, 1) is
    // 0x00010000 for 1.0. The strings are stored apart from these numbers and could differ, hence
    // both checks.
    EXPECT_EQ(fixed->dwFileVersionMS, static_cast<DWORD>(MAKELONG(1, 1)));
    EXPECT_EQ(fixed->dwFileVersionLS, 0u);
    EXPECT_EQ(fixed->dwProductVersionMS, static_cast<DWORD>(MAKELONG(0, 1)));
    EXPECT_EQ(fixed->dwProductVersionLS, 0u);
    EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_APP));
    EXPECT_EQ(VersionText(block, L"FileVersion"), L"1.1.0.0");
    EXPECT_EQ(VersionText(block, L"ProductVersion"), L"1.0.0.0");
    EXPECT_EQ(VersionText(block, L"ProductName"), L"Velmora");
}

TEST(ResourcesTest, ManifestAsksForCommonControlsSixAndTheInvokersLevel)
{
    // Type 24 is RT_MANIFEST, and 1 is the id under which Windows looks for an executable's own
    // manifest.
    const std::string manifest = ResourceBytes(MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24));
    ASSERT_FALSE(manifest.empty());
    EXPECT_NE(manifest.find("name=\"Microsoft.Windows.Common-Controls\" version=\"6.0.0.0\""),
              std::string::npos);
    EXPECT_NE(manifest.find("level=\"asInvoker\""), std::string::npos);
}

// Windows reads the manifest when the process starts: the program is per
// monitor DPI aware, version 2 where the system knows it.
TEST(ResourcesTest, TheSystemTakesTheProgramAsPerMonitorDpiAware)
{
    const DPI_AWARENESS_CONTEXT context = GetThreadDpiAwarenessContext();
    // This value is the same for both per-monitor versions; only the context comparison below
    // tells version 2 apart.
    EXPECT_EQ(GetAwarenessFromDpiAwarenessContext(context), DPI_AWARENESS_PER_MONITOR_AWARE);
    if (!AreDpiAwarenessContextsEqual(context, DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2))
        SKIP_UNDER_WINE("Wine 8 takes \"PerMonitorV2\" as per-monitor awareness of the first version");
    EXPECT_TRUE(AreDpiAwarenessContextsEqual(context, DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2));
}

TEST(ResourcesTest, ManifestDeclaresDpiAwarenessLongPathsAndWindows7To11)
{
    const std::string manifest = ResourceBytes(MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24));
    ASSERT_FALSE(manifest.empty());
    // The first three texts start at the end of the opening tag, so they pin the end of the value
    // without depending on the tag's attributes.
    const char* const declarations[] = {
        // per monitor, version 2 first; the older per-monitor declaration
        // for Windows 8.1 and the first Windows 10 releases
        ">PerMonitorV2, PerMonitor</dpiAwareness>",
        ">true/pm</dpiAware>",
        ">true</longPathAware>",
        // Windows 7, 8, 8.1, and 10 and 11
        "<supportedOS Id=\"{35138b9a-5d96-4fbd-8e2d-a2440225f93a}\"/>",
        "<supportedOS Id=\"{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}\"/>",
        "<supportedOS Id=\"{1f676c76-80e1-4239-95bb-83d0f6d0da78}\"/>",
        "<supportedOS Id=\"{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}\"/>",
    };
    for (const char* declaration : declarations)
        EXPECT_NE(manifest.find(declaration), std::string::npos) << declaration;
}

TEST(ResourcesTest, TheIconLoadsAsTheProgramsOnlyIconGroup)
{
    EXPECT_NE(LoadImageW(GetModuleHandleW(nullptr), L"IDI_ICON1", IMAGE_ICON, 0, 0, LR_DEFAULTSIZE),
              nullptr);
    std::vector<std::wstring> groups;
    // The API takes a plain function pointer, so the lambda captures nothing and the vector
    // travels through the LONG_PTR argument. Type 14 is RT_GROUP_ICON. Returning TRUE keeps the
    // enumeration going, so a second group would show up.
    EnumResourceNamesW(
        nullptr, MAKEINTRESOURCEW(14),
        [](HMODULE, LPCWSTR, LPWSTR name, LONG_PTR found) -> BOOL {
            auto* names = reinterpret_cast<std::vector<std::wstring>*>(found);
            // An integer id is not a string pointer and must not be read as one; id 7 would be
            // listed as #7.
            names->push_back(IS_INTRESOURCE(name) ? L"#" + std::to_wstring(reinterpret_cast<ULONG_PTR>(name))
                                                  : std::wstring(name));
            return TRUE;
        },
        reinterpret_cast<LONG_PTR>(&groups));
    EXPECT_EQ(groups, std::vector<std::wstring>{L"IDI_ICON1"});
}

} // namespace
