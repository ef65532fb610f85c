// What the Qt backend tells the window system about the program.
#include <gtest/gtest.h>

#include <QApplication>
#include <QIcon>

#include "app/identity.h"

namespace {

TEST(IdentityTest, TellsTheVersionAndGivesEveryWindowTheIcon)
{
    app::SetApplicationIdentity();
    EXPECT_EQ(QApplication::applicationVersion(), "1.1.0");
    EXPECT_EQ(QApplication::applicationName(), "Velmora");
    const QIcon icon = QApplication::windowIcon();
    ASSERT_FALSE(icon.isNull());
    EXPECT_FALSE(icon.pixmap(32, 32).isNull());
}

} // namespace
