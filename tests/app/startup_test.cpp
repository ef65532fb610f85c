// The program from start to end, in process: what reaches the toolkit of
// its command line, and the order in which it ends. Each test makes and
// ends the program's one application object.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include <gtest/gtest.h>

#include <QApplication>
#include <QWidget>

#include "app/startup.h"
#include "platform/forms/application.h"
#include "platform/shell_testseam.h"
#include "tests/support/fake_kernel32.h"

namespace {

namespace fs = std::filesystem;
using Events = std::vector<std::string>;

// The main window's toolkit window, while the program runs: the one
// visible top-level window titled as the program.
QWidget* MainWindow()
{
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->isVisible() && window->windowTitle() == QStringLiteral("Velmora"))
            return window;
    return nullptr;
}

// Runs the program with these arguments; `whileShown` runs once its window
// is up, after which the window is closed, which ends the program.
int RunProgram(std::vector<std::string> args, const std::function<void(forms::TApplication&)>& whileShown)
{
    // Off screen unless told otherwise, as every window test.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    std::vector<char*> argv;
    for (auto& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    return app::RunVelmora(static_cast<int>(args.size()), argv.data(), [&](forms::TApplication& application) {
        whileShown(application);
        if (auto* window = MainWindow())
            window->close();
        else
            QCoreApplication::quit();
    });
}

TEST(StartupTest, IgnoresEveryArgumentAfterTheProgramsName)
{
    const fs::path sheet =
        fs::temp_directory_path() / ("velmora-startup-test-" + std::to_string(::getpid()) + ".qss");
    std::ofstream(sheet) << "QWidget { background: red; }";
    // Read by the toolkit, "-platform" would ask for a platform that does
    // not exist and end the process; "-reverse" would lay out right to left.
    QStringList arguments;
    QString platform, styleSheet;
    Qt::LayoutDirection direction = Qt::RightToLeft;
    bool windowShown = false;
    const int result = RunProgram({"velmora", "-platform", "no-such-platform", "-reverse", "-stylesheet",
                                   sheet.string(), "-style", "windows", "-qwindowtitle", "Other", "file.txt"},
                                  [&](forms::TApplication&) {
                                      arguments = QApplication::arguments();
                                      platform = QApplication::platformName();
                                      styleSheet = qApp->styleSheet();
                                      direction = QApplication::layoutDirection();
                                      windowShown = MainWindow() && MainWindow()->isVisible();
                                  });
    fs::remove(sheet);
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(windowShown);
    EXPECT_EQ(arguments, QStringList{"velmora"});
    EXPECT_EQ(styleSheet, "");
    EXPECT_EQ(direction, Qt::LeftToRight);
    // The toolkit's environment still applies: the tests run it off screen.
    EXPECT_EQ(platform, qEnvironmentVariable("QT_QPA_PLATFORM"));
    EXPECT_EQ(platform, "offscreen");
}

// Once the loop has ended: the enumeration unit puts its stubs back and
// frees kernel32, COM is uninitialized, and only then do the main window
// (its FormDestroy included) and the application object end.
TEST(StartupTest, EndsTheUnitsBeforeTheMainWindowAndTheApplication)
{
    Events events;
    testsupport::FakeKernel32 kernel32;
    kernel32.WatchFreeLibrary([&] { events.push_back("kernel32 freed"); });
    platform::testseam::WatchCoUninitialize([&] { events.push_back("COM uninitialized"); });
    const int result = RunProgram({"velmora"}, [&](forms::TApplication&) {
        QObject::connect(MainWindow(), &QObject::destroyed, [&] { events.push_back("main window ended"); });
        QObject::connect(QCoreApplication::instance(), &QObject::destroyed,
                         [&] { events.push_back("application ended"); });
        events.push_back("loop running");
    });
    platform::testseam::WatchCoUninitialize({});
    EXPECT_EQ(result, 0);
    EXPECT_EQ(events, (Events{"loop running", "kernel32 freed", "COM uninitialized", "main window ended",
                              "application ended"}));
    EXPECT_EQ(kernel32.freedModules(), 1);
}

} // namespace
