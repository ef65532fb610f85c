// Checks of a form as the user sees it, read through the test driver from
// the real window: a control's place and caption, the fixed dialog frame,
// the font.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/forms/test_driver.h"
#include "platform/wide.h"
#include "tests/support/wine.h"

namespace testsupport {

struct ControlCase {
    const char16_t* Name;
    forms::TControlKind Kind;
    forms::TBounds Bounds;
    const char16_t* Caption;
};

inline void PrintTo(const ControlCase& c, std::ostream* os) { *os << platform::ToUtf8(c.Name); }

// For INSTANTIATE_TEST_SUITE_P: the control's name as the case's.
inline std::string ControlCaseName(const ::testing::TestParamInfo<ControlCase>& info)
{
    return platform::ToUtf8(info.param.Name);
}

// The control is there, of its kind, where the form puts it, with its
// caption, and wide enough to show the caption whole.
inline void ExpectControl(const forms::TForm& form, const ControlCase& expected)
{
    const forms::TControl* control = form.FindControl(expected.Name);
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(control->Kind(), expected.Kind);
    EXPECT_EQ(forms::testdriver::Geometry(*control), expected.Bounds);
    EXPECT_EQ(forms::testdriver::Caption(*control), expected.Caption);
    EXPECT_CAPTION_FITS(forms::testdriver::CaptionExtent(*control), forms::testdriver::Geometry(*control).Width);
}

// Neither resizable, minimizable nor maximizable; the system menu keeps
// Move and Close.
inline void ExpectFixedDialogFrame(const forms::TForm& form)
{
    const forms::testdriver::TFrameInfo frame = forms::testdriver::Frame(form);
    EXPECT_FALSE(frame.Resizable);
    EXPECT_FALSE(frame.MinimizeBox);
    EXPECT_FALSE(frame.MaximizeBox);
    EXPECT_TRUE(frame.CloseBox);
    EXPECT_EQ(frame.SystemMenu, (std::vector<std::u16string>{u"Move", u"Close"}));
}

// Tahoma, 9 point at 96 dpi.
inline void ExpectFormFont(const forms::TForm& form)
{
    const forms::testdriver::TFontInfo font = forms::testdriver::Font(form);
    EXPECT_EQ(font.Name, u"Tahoma");
    EXPECT_EQ(font.Height, -12);
}

} // namespace testsupport
