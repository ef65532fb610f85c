/*
 * Runs the real main window inside the benchmark process and reads the results back from its
 * controls. These are found by the names in the form definition, so a control renamed there must
 * be renamed here too; the compiler does not notice a mismatch.
 */
#include "bench/drop_window.h"

#include <cstdlib>

#include "app/adsf.h"
#include "platform/forms/application.h"
#include "platform/forms/test_driver.h"

namespace dropbench {

namespace {

// The goal is stated for the offscreen platform, whatever the environment
// says.
int OffscreenFirst(int argc)
{
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    return argc;
}

template <typename Control>
Control& Find(const forms::TForm& form, std::u16string_view name)
{
    return dynamic_cast<Control&>(*form.FindControl(name));
}

} // namespace

// The member order matters: the application object is built before the window and, as members are
// destroyed in reverse, outlives it. OffscreenFirst runs while the constructor's argument is
// evaluated, so the platform is set before the application object starts.
struct MainWindowUnderTest::Parts {
    Parts(int& argc, char** argv) : application(OffscreenFirst(argc), argv) {}
    forms::TApplication application;
    app::TADSForm window;
};

MainWindowUnderTest::MainWindowUnderTest(int& argc, char** argv) : parts_(std::make_unique<Parts>(argc, argv))
{
    parts_->window.Show();
    LetEventsThrough();
}

MainWindowUnderTest::~MainWindowUnderTest() = default;

void MainWindowUnderTest::UseFindStreamFunctions(bool use)
{
    // The window reads the box when it starts listing, so the choice counts from the next drop on.
    Find<forms::TCheckBox>(parts_->window, u"UseAPICBox").SetChecked(use);
}

bool MainWindowUnderTest::Drop(const std::u16string& path) { return forms::testdriver::Drop(parts_->window, {path}); }

void MainWindowUnderTest::LetEventsThrough() { forms::TApplication::ProcessMessages(); }

std::size_t MainWindowUnderTest::RowCount() const
{
    return static_cast<std::size_t>(Find<forms::TListBox>(parts_->window, u"ADSLBox").Count());
}

std::u16string MainWindowUnderTest::StatusText() const
{
    return Find<forms::TStatusBar>(parts_->window, u"StsBar").SimpleText();
}

} // namespace dropbench
