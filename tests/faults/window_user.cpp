/*
 * Arms the answers for the save and progress dialogs, double-clicks a row of the main window's
 * list, and returns the report and the button caption seen at the end. The many-row function
 * repeats this for the named streams in turn, in list order, and reads each saved file back. Its
 * expectations do not stop the loop, so a row that fails still lets the later ones run.
 */
#include "tests/faults/window_user.h"

#include <gtest/gtest.h>

#include "app/adsf.h"
#include "dialogs/savename.h"
#include "platform/forms/test_driver.h"
#include "platform/wide.h"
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
    // Takes out a report left from earlier, which would otherwise count as this run's.
    TakeReport();
    testsupport::AnswerSaveForm(testsupport::U16(folder), AnswerWithinMs);
    testsupport::CloseProgressWhenDone([] { return !PeekReport().empty(); }, run.buttonAtClose, AnswerWithinMs);
    td::DoubleClickRow(Get<forms::TListBox>(form, u"ADSLBox"), row);
    run.report = TakeReport();
    return run;
}

std::vector<SavedRow> SaveEachNamedRow(app::TADSForm& form, const std::string& item,
                                       const std::filesystem::path& folder)
{
    const std::vector<std::u16string> names = form.StreamNames();
    std::vector<SavedRow> saved;
    for (std::size_t row = !names.empty() && names[0] == u"::$DATA" ? 1 : 0; row < names.size(); ++row) {
        const std::u16string& listed = names[row]; // ":name:$DATA"
        SCOPED_TRACE(platform::ToUtf8(listed));
        const UserRun run = SaveRowThroughWindow(form, static_cast<int>(row), folder);
        EXPECT_TRUE(run.report.empty()) << run.report;
        EXPECT_EQ(run.buttonAtClose, u"&Ok");
        const std::filesystem::path file
            = folder / platform::ToUtf8(dialogs::ProposedSaveName(platform::FromUtf8(item) + listed));
        // Drops the leading colon and the six characters of ":$DATA": for ":s:$DATA", 8 long,
        // substr(1, 1) leaves "s".
        saved.push_back({static_cast<int>(row), platform::ToUtf8(listed.substr(1, listed.size() - 7)),
                         testsupport::ReadBytes(file)});
    }
    return saved;
}

} // namespace faults
