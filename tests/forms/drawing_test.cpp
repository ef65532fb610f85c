// The three windows as they are drawn, read back as pictures of the real
// windows: no black area anywhere but in text (a bevel's inside or a label
// left unpainted shows black), and every label on the window's own face
// colour.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "app/adsf.h"
#include "app/adsf_form.h"
#include "dialogs/savef.h"
#include "dialogs/savef_form.h"
#include "dialogs/saveprogf.h"
#include "dialogs/saveprogf_form.h"
#include "platform/forms/test_driver.h"
#include "tests/support/owner_form.h"

namespace {

namespace td = forms::testdriver;

// A form, and whether the program shows it modally, over its owner.
struct FormCase {
    const char* Name;
    const forms::TFormDef& Definition;
    std::function<std::unique_ptr<forms::TForm>(forms::TForm* owner)> Make;
    bool Modal;
};

void PrintTo(const FormCase& c, std::ostream* os) { *os << c.Name; }

const FormCase FormCases[] = {
    {"MainWindow", app::ADSFormDefinition, [](forms::TForm*) { return std::make_unique<app::TADSForm>(); }, false},
    {"SaveDialog", dialogs::SaveFormDefinition,
     [](forms::TForm* owner) { return std::make_unique<dialogs::TSaveForm>(owner); }, true},
    {"ProgressWindow", dialogs::SaveProgFormDefinition,
     [](forms::TForm* owner) { return std::make_unique<dialogs::TSaveProgForm>(owner); }, true},
};

bool IsDark(std::uint32_t pixel)
{
    return ((pixel >> 16) & 0xFF) < 64 && ((pixel >> 8) & 0xFF) < 64 && (pixel & 0xFF) < 64;
}

struct Square {
    int X;
    int Y;
};

// The first square of `side` pixels that is dark throughout. Text is drawn
// in strokes far thinner than that; a band painted black is not.
std::optional<Square> DarkSquare(const td::TPicture& picture, int side)
{
    // Dark pixels counted over every rectangle from the top left corner.
    const int w = picture.Width;
    std::vector<int> counts(static_cast<std::size_t>(w + 1) * (picture.Height + 1), 0);
    const auto count = [&](int x, int y) -> int& { return counts[static_cast<std::size_t>(y) * (w + 1) + x]; };
    for (int y = 0; y < picture.Height; ++y)
        for (int x = 0; x < w; ++x)
            count(x + 1, y + 1) = count(x, y + 1) + count(x + 1, y) - count(x, y) + (IsDark(picture.At(x, y)) ? 1 : 0);
    for (int y = side; y <= picture.Height; ++y)
        for (int x = side; x <= w; ++x)
            if (count(x, y) - count(x - side, y) - count(x, y - side) + count(x - side, y - side) == side * side)
                return Square{x - side, y - side};
    return std::nullopt;
}

class DrawingTest : public ::testing::TestWithParam<FormCase> {
protected:
    void SetUp() override
    {
        owner.Show();
        form = GetParam().Make(&owner);
        if (GetParam().Modal) {
            td::WhenModal([&](forms::TForm& shown) {
                picture = td::Picture(shown);
                td::CloseBox(shown);
            });
            form->ShowModal();
        } else {
            form->Show();
            picture = td::Picture(*form);
        }
        // The picture is in the display's pixels, the window's geometry in
        // its client pixels, the description in pixels at 96 dpi.
        toPicture = static_cast<double>(picture.Width) / td::ClientWidth(*form);
        displayScale = static_cast<double>(picture.Width) / GetParam().Definition.ClientWidth;
    }

    testsupport::OwnerForm owner;
    std::unique_ptr<forms::TForm> form;
    td::TPicture picture;
    double toPicture = 1;
    double displayScale = 1;
};

TEST_P(DrawingTest, TheWindowIsPaintedWithNoBlackAreaBeyondText)
{
    ASSERT_GT(picture.Width, 0);
    const int side = static_cast<int>(6 * displayScale + 0.5);
    const std::optional<Square> dark = DarkSquare(picture, side);
    EXPECT_FALSE(dark) << "a black area of at least " << side << " x " << side << " pixels at " << dark->X << ", "
                       << dark->Y;
}

// A label's last row lies below its text's descenders: it shows the face
// colour of the window, as the window's own corner does.
TEST_P(DrawingTest, LabelsStandOnTheWindowsFaceColour)
{
    const std::uint32_t face = picture.At(0, 0);
    for (const forms::TControlDef& definition : GetParam().Definition.Controls) {
        if (definition.Kind != forms::TControlKind::Label)
            continue;
        SCOPED_TRACE(platform::ToUtf8(definition.Name));
        const forms::TBounds bounds = td::Geometry(*form->FindControl(definition.Name));
        const int left = static_cast<int>(bounds.Left * toPicture);
        const int right = static_cast<int>((bounds.Left + bounds.Width) * toPicture) - 1;
        const int bottom = static_cast<int>((bounds.Top + bounds.Height) * toPicture) - 1;
        EXPECT_EQ(picture.At(left, bottom), face) << "at " << left << ", " << bottom;
        EXPECT_EQ(picture.At(right, bottom), face) << "at " << right << ", " << bottom;
    }
}

INSTANTIATE_TEST_SUITE_P(ThreeForms, DrawingTest, ::testing::ValuesIn(FormCases),
                         [](const ::testing::TestParamInfo<FormCase>& param) { return param.param.Name; });

} // namespace
