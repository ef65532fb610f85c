#include "bench/drop_window.h"

#include <cstdlib>

#include <QCheckBox>
#include <QListWidget>
#include <QStatusBar>

#include "app/adsf.h"
#include "platform/forms/application.h"
#include "tests/support/drop.h"

namespace dropbench {

namespace {

// The goal is stated for the offscreen platform, whatever the environment
// says.
int& OffscreenFirst(int& argc)
{
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    return argc;
}

} // namespace

struct MainWindowUnderTest::Parts {
    Parts(int& argc, char** argv) : application(OffscreenFirst(argc), argv) {}
    forms::TApplication application;
    app::TADSForm window;
};

MainWindowUnderTest::MainWindowUnderTest(int& argc, char** argv) : parts_(std::make_unique<Parts>(argc, argv))
{
    parts_->window.show();
    LetEventsThrough();
}

MainWindowUnderTest::~MainWindowUnderTest() = default;

void MainWindowUnderTest::UseFindStreamFunctions(bool use) { parts_->window.UseAPICBox->setChecked(use); }

bool MainWindowUnderTest::Drop(const std::u16string& path) { return testsupport::DropFiles(parts_->window, {path}); }

void MainWindowUnderTest::LetEventsThrough() { QApplication::processEvents(); }

std::size_t MainWindowUnderTest::RowCount() const { return static_cast<std::size_t>(parts_->window.ADSLBox->count()); }

std::u16string MainWindowUnderTest::StatusText() const
{
    return parts_->window.StsBar->currentMessage().toStdU16String();
}

} // namespace dropbench
