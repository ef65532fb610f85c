// A user saving a listed stream through the main window: a double-click on
// the row, then each window answered as it comes. The save dialog gets the
// folder and Save, a report is read and closed, the progress dialog is
// acknowledged or, after a report, closed.
#pragma once

#include <filesystem>
#include <string>

namespace app {
class TADSForm;
}

namespace faults {

// What the user saw on the way.
struct UserRun {
    std::string report;          // the default report's text; empty for none
    std::u16string buttonAtClose;  // the progress dialog's button when it closed
};

// Double-clicks row `row` of the window's list and saves into `folder`.
UserRun SaveRowThroughWindow(app::TADSForm& form, int row, const std::filesystem::path& folder);

} // namespace faults
