// The Qt backend's widgets as each kind of control needs them, built from
// the forms' descriptions: what the test driver cannot read the same way
// on every backend.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>

#include "app/adsf.h"
#include "dialogs/saveprogf.h"

namespace {

template <typename Widget>
Widget* Find(const forms::TForm& form, const char* name)
{
    return reinterpret_cast<QWidget*>(form.Handle())->findChild<Widget*>(QString::fromLatin1(name));
}

TEST(QtWidgetsTest, TheMainWindowsControlsKeepTheirSettings)
{
    app::TADSForm form;
    auto* list = Find<QListWidget>(form, "ADSLBox");
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->selectionMode(), QAbstractItemView::SingleSelection);
    // A path is shown as it is, never read as markup, and is clipped.
    auto* label = Find<QLabel>(form, "TrgLB");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->textFormat(), Qt::PlainText);
    EXPECT_FALSE(label->wordWrap());
    auto* status = Find<QStatusBar>(form, "StsBar");
    ASSERT_NE(status, nullptr);
    EXPECT_FALSE(status->isSizeGripEnabled());
    auto* button = Find<QPushButton>(form, "MakeBtn");
    ASSERT_NE(button, nullptr);
    EXPECT_FALSE(button->autoDefault());
}

TEST(QtWidgetsTest, TheProgressBarIsASmoothBarWithoutText)
{
    dialogs::TSaveProgForm form(nullptr);
    auto* bar = Find<QProgressBar>(form, "ProgBar");
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->minimum(), 0);
    EXPECT_EQ(bar->maximum(), 100);
    EXPECT_FALSE(bar->isTextVisible());
}

} // namespace
