// The names the program hands to the system's accessibility service, as
// the service receives them: a stand-in for it, registered in this
// process as the service's class, records every name set and cleared.
// (Wine's own objects do not read these names, so only what the service
// is given tells whether a screen reader would hear them.)
#include <fstream>
#include <map>
#include <string>

#include <gtest/gtest.h>

#include <initguid.h>

#include <oleacc.h>

#include "app/adsf.h"
#include "dialogs/saveprogf.h"
#include "platform/forms/test_driver.h"
#include "platform/forms/win/native.h"
#include "streams/Kernel32.h"
#include "tests/support/fake_kernel32.h"
#include "tests/support/forms_support.h"
#include "tests/support/stream_binding.h"
#include "tests/support/test_volume.h"

namespace {

namespace td = forms::testdriver;

// Records the names the program sets (SetHwndPropStr) and clears, by window.
class RecordingService final : public IAccPropServices, public IClassFactory {
public:
    std::map<HWND, std::u16string> names;
    int cleared = 0;

    HRESULT WINAPI QueryInterface(REFIID riid, void** out) override
    {
        if (riid == IID_IUnknown || riid == IID_IAccPropServices)
            *out = static_cast<IAccPropServices*>(this);
        else if (riid == IID_IClassFactory)
            *out = static_cast<IClassFactory*>(this);
        else {
            *out = nullptr;
            return E_NOINTERFACE;
        }
        return S_OK;
    }
    ULONG WINAPI AddRef() override { return 2; } // lives as long as the test
    ULONG WINAPI Release() override { return 1; }

    HRESULT WINAPI CreateInstance(IUnknown* outer, REFIID riid, void** out) override
    {
        return outer ? CLASS_E_NOAGGREGATION : QueryInterface(riid, out);
    }
    HRESULT WINAPI LockServer(BOOL) override { return S_OK; }

    HRESULT WINAPI SetHwndPropStr(HWND hwnd, DWORD idObject, DWORD idChild, MSAAPROPID idProp,
                                  LPCWSTR str) override
    {
        if (idObject != static_cast<DWORD>(OBJID_CLIENT) || idChild != CHILDID_SELF || idProp != PROPID_ACC_NAME)
            return E_INVALIDARG;
        names[hwnd] = reinterpret_cast<const char16_t*>(str);
        return S_OK;
    }
    HRESULT WINAPI ClearHwndProps(HWND hwnd, DWORD, DWORD, const MSAAPROPID*, int) override
    {
        names.erase(hwnd);
        ++cleared;
        return S_OK;
    }

    HRESULT WINAPI SetPropValue(const BYTE*, DWORD, MSAAPROPID, VARIANT) override { return E_NOTIMPL; }
    HRESULT WINAPI SetPropServer(const BYTE*, DWORD, const MSAAPROPID*, int, IAccPropServer*, AnnoScope) override
    {
        return E_NOTIMPL;
    }
    HRESULT WINAPI ClearProps(const BYTE*, DWORD, const MSAAPROPID*, int) override { return E_NOTIMPL; }
    HRESULT WINAPI SetHwndProp(HWND, DWORD, DWORD, MSAAPROPID, VARIANT) override { return E_NOTIMPL; }
    HRESULT WINAPI SetHwndPropServer(HWND, DWORD, DWORD, const MSAAPROPID*, int, IAccPropServer*, AnnoScope) override
    {
        return E_NOTIMPL;
    }
    HRESULT WINAPI ComposeHwndIdentityString(HWND, DWORD, DWORD, BYTE**, DWORD*) override { return E_NOTIMPL; }
    HRESULT WINAPI DecomposeHwndIdentityString(const BYTE*, DWORD, HWND*, DWORD*, DWORD*) override
    {
        return E_NOTIMPL;
    }
    HRESULT WINAPI SetHmenuProp(HMENU, DWORD, MSAAPROPID, VARIANT) override { return E_NOTIMPL; }
    HRESULT WINAPI SetHmenuPropStr(HMENU, DWORD, MSAAPROPID, LPCWSTR) override { return E_NOTIMPL; }
    HRESULT WINAPI SetHmenuPropServer(HMENU, DWORD, const MSAAPROPID*, int, IAccPropServer*, AnnoScope) override
    {
        return E_NOTIMPL;
    }
    HRESULT WINAPI ClearHmenuProps(HMENU, DWORD, const MSAAPROPID*, int) override { return E_NOTIMPL; }
    HRESULT WINAPI ComposeHmenuIdentityString(HMENU, DWORD, BYTE**, DWORD*) override { return E_NOTIMPL; }
    HRESULT WINAPI DecomposeHmenuIdentityString(const BYTE*, DWORD, HMENU*, DWORD*) override { return E_NOTIMPL; }
};

class AccessibilityServiceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
        ASSERT_EQ(CoRegisterClassObject(CLSID_AccPropServices, static_cast<IClassFactory*>(&service_),
                                        CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie_),
                  S_OK);
    }
    void TearDown() override
    {
        if (cookie_)
            CoRevokeClassObject(cookie_);
        CoUninitialize();
    }

    // What a screen reader does first: asks the control for its object.
    static HWND Asked(const forms::TControl& control)
    {
        const HWND window = control.Native().Handle;
        SendMessageW(window, WM_GETOBJECT, 0, static_cast<LPARAM>(OBJID_CLIENT));
        return window;
    }
    std::u16string NameGiven(HWND window) const
    {
        const auto found = service_.names.find(window);
        return found == service_.names.end() ? u"(none)" : found->second;
    }

    RecordingService service_;
    DWORD cookie_ = 0;
};

// The status bar has no name when the form is built; once a reader has
// asked for it, each text it shows is handed over as its name. The first
// drop is listed by the find-stream functions (served by the fake, as
// Wine's fail for any path), the second, of a missing file, by the backup
// walk.
TEST_F(AccessibilityServiceTest, TheStatusBarIsNamedByEachTextAfterADrop)
{
    testsupport::ScratchDir dir(testsupport::PlainTestParent());
    std::ofstream(dir.path("dropped.txt")) << "sixteen bytes..";
    testsupport::StreamFunctionsBound bound;
    testsupport::FakeKernel32 kernel32;
    kernel32.ServeFindStreams({{u"::$DATA", 16}});
    ads::BindStreamFunctions();
    app::TADSForm form;
    form.Show();
    const auto& bar = testsupport::Get<forms::TStatusBar>(form, u"StsBar");
    const HWND list = Asked(testsupport::Get<forms::TListBox>(form, u"ADSLBox"));
    EXPECT_EQ(NameGiven(list), u"Streams");
    const HWND status = Asked(bar);
    testsupport::SetChecked(testsupport::Get<forms::TCheckBox>(form, u"UseAPICBox"), true);
    ASSERT_TRUE(td::Drop(form, {dir.u16("dropped.txt")}));
    EXPECT_EQ(td::StatusText(bar), u"ok!");
    EXPECT_EQ(NameGiven(status), u"ok!");
    testsupport::SetChecked(testsupport::Get<forms::TCheckBox>(form, u"UseAPICBox"), false);
    ASSERT_TRUE(td::Drop(form, {dir.u16("missing.txt")}));
    EXPECT_EQ(td::StatusText(bar).substr(0, 7), u"err(2):");
    EXPECT_EQ(NameGiven(status), td::StatusText(bar));
}

// Nothing is handed over before a reader asks; the bar's name, once given,
// is taken back when the window goes.
TEST_F(AccessibilityServiceTest, NamesAreGivenWhenAskedForAndTakenBackAtTheEnd)
{
    {
        dialogs::TSaveProgForm form(nullptr);
        form.Show();
        const auto& bar = testsupport::Get<forms::TProgressBar>(form, u"ProgBar");
        EXPECT_EQ(NameGiven(bar.Native().Handle), u"(none)");
        EXPECT_EQ(NameGiven(Asked(bar)), u"Progress");
    }
    EXPECT_TRUE(service_.names.empty());
    EXPECT_EQ(service_.cleared, 1);
}

} // namespace
