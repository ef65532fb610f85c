// The test driver's reads that every backend's controls answer themselves,
// from the real control behind them.
#include "platform/forms/test_driver.h"

#include "platform/forms/test_wait.h"

namespace forms::testdriver {

bool IsEnabled(const TControl& control) { return control.Enabled(); }

bool IsChecked(const TCheckBox& box) { return box.Checked(); }

std::vector<std::u16string> Rows(const TListBox& list)
{
    std::vector<std::u16string> rows;
    for (int row = 0; row < list.Count(); ++row)
        rows.push_back(list.Item(row));
    return rows;
}

std::u16string StatusText(const TStatusBar& bar) { return bar.SimpleText(); }

int Position(const TProgressBar& bar)
{
    guard::NoteActivity();
    return bar.Position();
}

} // namespace forms::testdriver
