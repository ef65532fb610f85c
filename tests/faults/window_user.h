// A user saving a listed stream through the main window: a double-click on
// the row, then each window answered as it comes. The save dialog gets the
// folder and Save, a report is read and closed, the progress dialog is
// acknowledged or, after a report, closed.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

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

// A named stream's row saved through the window.
struct SavedRow {
    int row;
    std::string name;  // the stream's name, UTF-8, without colons and type
    std::string bytes; // what the saved file holds
};

// Saves every named stream the window lists (the rows after a file's main
// stream; all of a folder's) into `folder`, each with no report and the
// progress dialog ending on "&Ok", and reads back the saved files. `item`
// is the listed item's file name, from which the proposed names come.
std::vector<SavedRow> SaveEachNamedRow(app::TADSForm& form, const std::string& item,
                                       const std::filesystem::path& folder);

} // namespace faults
