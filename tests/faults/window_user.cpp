#include "tests/faults/window_user.h"

#include "app/adsf.h"
#include "platform/forms/test_driver.h"
#include "tests/faults/copy_run.h"
#include "tests/support/save_dialogs.h"
#include "tests/support/test_volume.h"

namespace faults {

namespace {

namespace td = forms::testdriver;
using testsupport::Get;

constexpr int AnswerWithinMs = 60000;

} // namespace

UserRun SaveRowThroughWindow(app::TADSForm& form, int row, const std::filesystem::path& folder)
{
    UserRun run;
    TakeReport();
    testsupport::AnswerSaveForm(testsupport::U16(folder), AnswerWithinMs);
    testsupport::CloseProgressWhenDone([] { return !PeekReport().empty(); }, run.buttonAtClose, AnswerWithinMs);
    td::DoubleClickRow(Get<forms::TListBox>(form, u"ADSLBox"), row);
    run.report = TakeReport();
    return run;
}

} // namespace faults
