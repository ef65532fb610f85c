// The windows on a display scaled by one and a half, as Qt scales them by
// itself: the forms keep their sizes in the toolkit's pixels, and the
// screen shows them in one and a half times as many of its own.
#include <cstdlib>
#include <memory>

#include <gtest/gtest.h>

#include "app/adsf.h"
#include "dialogs/savef.h"
#include "dialogs/saveprogf.h"
#include "platform/forms/application.h"
#include "platform/forms/test_driver.h"
#include "tests/support/owner_form.h"

namespace {

namespace td = forms::testdriver;

struct Size {
    int Width;
    int Height;
    bool operator==(const Size&) const = default;
};

void PrintTo(const Size& s, std::ostream* os) { *os << s.Width << " x " << s.Height; }

Size DevicePixels(const forms::TForm& form)
{
    const td::TPicture picture = td::Picture(form);
    return {picture.Width, picture.Height};
}

Size ClientArea(const forms::TForm& form) { return {td::ClientWidth(form), td::ClientHeight(form)}; }

TEST(QtDisplayScaleTest, TheMainWindowIs500By429DevicePixels)
{
    app::TADSForm form;
    form.Show();
    EXPECT_EQ(DevicePixels(form), (Size{500, 429}));
    EXPECT_EQ(ClientArea(form), (Size{333, 286}));
}

TEST(QtDisplayScaleTest, TheDialogsScaleAlike)
{
    testsupport::OwnerForm owner;
    owner.Show();
    dialogs::TSaveForm save(&owner);
    save.Show();
    EXPECT_EQ(DevicePixels(save), (Size{609, 185}));
    dialogs::TSaveProgForm progress(&owner);
    progress.Show();
    EXPECT_EQ(DevicePixels(progress), (Size{584, 105}));
}

} // namespace

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    // A display at 150 %, whatever the environment says, drawn off screen.
    setenv("QT_SCALE_FACTOR", "1.5", 1);
    unsetenv("QT_SCREEN_SCALE_FACTORS");
    unsetenv("QT_SCALE_FACTOR_ROUNDING_POLICY");
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    forms::TApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
