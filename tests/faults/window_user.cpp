#include "tests/faults/window_user.h"

#include "app/adsf.h"
#include "dialogs/savef.h"
#include "dialogs/saveprogf.h"
#include "platform/forms/test_driver.h"
#include "tests/faults/copy_run.h"
#include "tests/support/forms_support.h"
#include "tests/support/test_volume.h"

namespace faults {

namespace {

namespace td = forms::testdriver;
using testsupport::Get;

constexpr int AnswerWithinMs = 60000;

void AnswerTheWindows(const std::u16string& folder, UserRun& run)
{
    testsupport::WhenModalIs(
        [](forms::TForm& modal) { return dynamic_cast<dialogs::TSaveForm*>(&modal) != nullptr; },
        [folder](forms::TForm& save) {
            Get<forms::TEdit>(save, u"FolderEd").SetText(folder);
            td::Click(Get<forms::TButton>(save, u"SaveBtn"));
        },
        AnswerWithinMs);
    testsupport::WhenModalIs(
        [](forms::TForm& modal) {
            return dynamic_cast<dialogs::TSaveProgForm*>(&modal) &&
                   (td::Caption(Get<forms::TButton>(modal, u"CancelBtn")) == u"&Ok" || !PeekReport().empty());
        },
        [&run](forms::TForm& progress) {
            auto& button = Get<forms::TButton>(progress, u"CancelBtn");
            run.buttonAtClose = td::Caption(button);
            if (run.buttonAtClose == u"&Ok")
                td::Click(button);
            else
                td::CloseBox(progress);
        },
        AnswerWithinMs);
}

} // namespace

UserRun SaveRowThroughWindow(app::TADSForm& form, int row, const std::filesystem::path& folder)
{
    UserRun run;
    TakeReport();
    AnswerTheWindows(testsupport::U16(folder), run);
    td::DoubleClickRow(Get<forms::TListBox>(form, u"ADSLBox"), row);
    run.report = TakeReport();
    return run;
}

} // namespace faults
