// The three windows at the display's scale, read back from the real windows
// of velmora.exe's kind (this test carries the program's manifest): every
// size of a description is in pixels at 96 dpi and comes out scaled by the
// window's DPI. CTest runs it once per Wine prefix, at 96, 144 and 192 dpi,
// and says which in VELMORA_EXPECTED_DPI; without it the system's DPI is
// expected.
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "app/adsf.h"
#include "app/adsf_form.h"
#include "dialogs/savef.h"
#include "dialogs/savef_form.h"
#include "dialogs/saveprogf.h"
#include "dialogs/saveprogf_form.h"
#include "platform/forms/test_driver.h"
#include "tests/support/forms_support.h"
#include "tests/support/owner_form.h"
#include "platform/forms/win/native.h"
#include "tests/support/wine.h"

namespace {

namespace td = forms::testdriver;
using forms::TBounds;
using forms::TControlKind;

UINT ExpectedDpi()
{
    if (const char* dpi = std::getenv("VELMORA_EXPECTED_DPI"))
        return static_cast<UINT>(std::atoi(dpi));
    return GetDpiForSystem();
}

int Scale(int pixels, UINT dpi) { return MulDiv(pixels, static_cast<int>(dpi), 96); }

TBounds Scale(const TBounds& b, UINT dpi)
{
    return {Scale(b.Left, dpi), Scale(b.Top, dpi), Scale(b.Width, dpi), Scale(b.Height, dpi)};
}

UINT DpiOf(const forms::TForm& form) { return GetDpiForWindow(form.Handle()); }

// Windows made while this lives are not DPI aware: the system gives them
// 96 dpi whatever the display's, as a form is laid out at 96 dpi.
class At96Dpi {
public:
    At96Dpi() : previous_(SetThreadDpiAwarenessContext(DPI_AWARENESS_CONTEXT_UNAWARE)) {}
    ~At96Dpi() { SetThreadDpiAwarenessContext(previous_); }
    At96Dpi(const At96Dpi&) = delete;
    At96Dpi& operator=(const At96Dpi&) = delete;

private:
    DPI_AWARENESS_CONTEXT previous_;
};

struct ClientSize {
    int Width;
    int Height;
};

// A form of the program, and its client area at 96, 144 and 192 dpi.
struct FormCase {
    const char* Name;
    const forms::TFormDef& Definition;
    std::function<std::unique_ptr<forms::TForm>(forms::TForm* owner)> Make;
    ClientSize At96;
    ClientSize At144;
    ClientSize At192;

    ClientSize At(UINT dpi) const { return dpi == 144 ? At144 : dpi == 192 ? At192 : At96; }
};

void PrintTo(const FormCase& c, std::ostream* os) { *os << c.Name; }

const FormCase FormCases[] = {
    {"MainWindow", app::ADSFormDefinition,
     [](forms::TForm*) { return std::make_unique<app::TADSForm>(); },
     {333, 286}, {500, 429}, {666, 572}},
    {"SaveDialog", dialogs::SaveFormDefinition,
     [](forms::TForm* owner) { return std::make_unique<dialogs::TSaveForm>(owner); },
     {406, 123}, {609, 185}, {812, 246}},
    {"ProgressWindow", dialogs::SaveProgFormDefinition,
     [](forms::TForm* owner) { return std::make_unique<dialogs::TSaveProgForm>(owner); },
     {389, 70}, {584, 105}, {778, 140}},
};

bool HasCaption(TControlKind kind)
{
    return kind == TControlKind::Label || kind == TControlKind::Button || kind == TControlKind::CheckBox;
}

bool ShowsText(TControlKind kind)
{
    return kind != TControlKind::Bevel && kind != TControlKind::ProgressBar;
}

class DisplayScaleTest : public ::testing::TestWithParam<FormCase> {
protected:
    std::unique_ptr<forms::TForm> Make() { return GetParam().Make(&owner); }

    testsupport::OwnerForm owner;
};

TEST_P(DisplayScaleTest, TheWindowIsAtTheDisplaysDpi)
{
    const auto form = Make();
    EXPECT_EQ(DpiOf(*form), ExpectedDpi());
}

TEST_P(DisplayScaleTest, ClientAreaScalesWithTheDpi)
{
    const auto form = Make();
    const UINT dpi = DpiOf(*form);
    const ClientSize expected = GetParam().At(dpi);
    if (dpi != 96 && dpi != 144 && dpi != 192)
        GTEST_SKIP() << "no figures for " << dpi << " dpi";
    EXPECT_NEAR(td::ClientWidth(*form), expected.Width, 1);
    EXPECT_NEAR(td::ClientHeight(*form), expected.Height, 1);
}

TEST_P(DisplayScaleTest, EveryControlsRectangleScalesWithTheDpi)
{
    const auto form = Make();
    const UINT dpi = DpiOf(*form);
    for (const forms::TControlDef& definition : GetParam().Definition.Controls) {
        SCOPED_TRACE(platform::ToUtf8(definition.Name));
        EXPECT_EQ(td::Geometry(*form->FindControl(definition.Name)), Scale(definition.Bounds, dpi));
    }
}

TEST_P(DisplayScaleTest, FontHeightScalesWithTheDpi)
{
    const auto form = Make();
    const UINT dpi = DpiOf(*form);
    const int expected = dpi == 144 ? -18 : dpi == 192 ? -24 : Scale(-12, dpi);
    EXPECT_EQ(td::Font(*form).Height, expected);
    EXPECT_EQ(td::Font(*form).Name, u"Tahoma");
    for (const forms::TControlDef& definition : GetParam().Definition.Controls) {
        if (!ShowsText(definition.Kind))
            continue;
        SCOPED_TRACE(platform::ToUtf8(definition.Name));
        HWND control = form->FindControl(definition.Name)->Native().Handle;
        auto font = reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0));
        LOGFONTW used{};
        ASSERT_TRUE(font && GetObjectW(font, sizeof used, &used));
        EXPECT_EQ(used.lfHeight, expected);
    }
}

// Whatever fits at 96 dpi fits at the display's DPI, measured in the
// control's own font: the check box's box grows with the DPI, so must the
// control.
TEST_P(DisplayScaleTest, ACaptionThatFitsAt96DpiFitsAtTheDisplaysDpi)
{
    const auto form = Make();
    std::unique_ptr<forms::TForm> at96;
    {
        At96Dpi unaware;
        at96 = Make();
    }
    ASSERT_EQ(DpiOf(*at96), 96u);
    for (const forms::TControlDef& definition : GetParam().Definition.Controls) {
        if (!HasCaption(definition.Kind))
            continue;
        SCOPED_TRACE(platform::ToUtf8(definition.Name));
        const forms::TControl& small = *at96->FindControl(definition.Name);
        const forms::TControl& scaled = *form->FindControl(definition.Name);
        const int smallExtent = td::CaptionExtent(small);
        const int smallWidth = td::Geometry(small).Width;
        EXPECT_EQ(smallWidth, definition.Bounds.Width);
        if (smallExtent > smallWidth) {
            // Wine's Tahoma is wider than Windows's: what overflows at 96 dpi
            // is told of by the window tests at 96 dpi.
            EXPECT_TRUE(testsupport::RunningUnderWine()) << "needs " << smallExtent << " of " << smallWidth;
            continue;
        }
        EXPECT_LE(td::CaptionExtent(scaled), td::Geometry(scaled).Width);
    }
}

TEST(DisplayScaleListTest, RowHeightScalesWithTheDpi)
{
    app::TADSForm form;
    const UINT dpi = DpiOf(form);
    const int expected = dpi == 144 ? 21 : dpi == 192 ? 28 : Scale(14, dpi);
    EXPECT_EQ(td::ItemHeight(testsupport::Get<forms::TListBox>(form, u"ADSLBox")), expected);
}

// The system moves a window to a monitor of another DPI: it suggests the
// new frame, and the form lays itself out again for that DPI.
TEST(DisplayScaleChangeTest, ANewDpiLaysTheWindowOutAgainInTheSuggestedFrame)
{
    app::TADSForm form;
    form.Show();
    const UINT first = DpiOf(form);
    for (const UINT dpi : {first == 192 ? 144u : 192u, 96u, first}) {
        SCOPED_TRACE(dpi);
        RECT frame{0, 0, Scale(333, dpi), Scale(286, dpi)};
        AdjustWindowRectExForDpi(&frame, static_cast<DWORD>(GetWindowLongPtrW(form.Handle(), GWL_STYLE)), FALSE,
                                 static_cast<DWORD>(GetWindowLongPtrW(form.Handle(), GWL_EXSTYLE)), dpi);
        OffsetRect(&frame, 40 - frame.left, 30 - frame.top);
        SendMessageW(form.Handle(), WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&frame));

        // The frame is the one suggested; the client area inside it is the
        // system's to work out, which the message only stands in for here.
        RECT placed{};
        GetWindowRect(form.Handle(), &placed);
        EXPECT_TRUE(EqualRect(&placed, &frame));
        for (const forms::TControlDef& definition : app::ADSFormDefinition.Controls)
            EXPECT_EQ(td::Geometry(*form.FindControl(definition.Name)), Scale(definition.Bounds, dpi))
                << platform::ToUtf8(definition.Name);
        EXPECT_EQ(td::Font(form).Height, Scale(-12, dpi));
        auto font = reinterpret_cast<HFONT>(
            SendMessageW(form.FindControl(u"MakeBtn")->Native().Handle, WM_GETFONT, 0, 0));
        EXPECT_EQ(font, reinterpret_cast<HFONT>(SendMessageW(form.Handle(), WM_GETFONT, 0, 0)));
        EXPECT_EQ(td::ItemHeight(testsupport::Get<forms::TListBox>(form, u"ADSLBox")), Scale(14, dpi));
    }
}

INSTANTIATE_TEST_SUITE_P(ThreeForms, DisplayScaleTest, ::testing::ValuesIn(FormCases),
                         [](const ::testing::TestParamInfo<FormCase>& param) { return param.param.Name; });

} // namespace
