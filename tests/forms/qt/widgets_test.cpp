// The Qt backend's widgets as each kind of control needs them, built from
// the forms' descriptions: what the test driver cannot read the same way
// on every backend.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleInterface>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>

#include "app/adsf.h"
#include "dialogs/saveprogf.h"
#include "platform/forms/qt/accessibility.h"

namespace {

template <typename Widget>
Widget* Find(const forms::TForm& form, const char* name)
{
    return reinterpret_cast<QWidget*>(form.Handle())->findChild<Widget*>(QString::fromLatin1(name));
}

// A screen reader may ask a form for any child index: one before the
// first or past the last is none, not a control read past the list.
TEST(QtWidgetsTest, TheFormsAccessibleInterfaceAnswersNoneOutsideItsChildren)
{
    forms::qt::ShowFormsToScreenReaders();
    app::TADSForm form;
    QAccessibleInterface* window = QAccessible::queryAccessibleInterface(reinterpret_cast<QWidget*>(form.Handle()));
    ASSERT_NE(window, nullptr);
    const int count = window->childCount();
    ASSERT_GT(count, 0);
    for (int index = 0; index < count; ++index)
        EXPECT_NE(window->child(index), nullptr) << index;
    EXPECT_EQ(window->child(count), nullptr);
    EXPECT_EQ(window->child(-1), nullptr);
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
