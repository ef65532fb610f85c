// What screen readers call each control of the three windows, read through
// the platform's accessibility interface, and the window order that the
// system's naming rule relies on.
#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/adsf.h"
#include "app/adsf_form.h"
#include "dialogs/savef.h"
#include "dialogs/savef_form.h"
#include "dialogs/saveprogf.h"
#include "dialogs/saveprogf_form.h"
#include "platform/forms/test_driver.h"
#include "platform/wide.h"
#include "tests/support/forms_support.h"
#include "tests/support/test_volume.h"
#include "tests/support/wine.h"

namespace {

namespace td = forms::testdriver;
using Texts = std::vector<std::u16string>;

// Pairs a control with the name a screen reader should get for it. The two views only point at
// text owned elsewhere, so a test that works out a name at run time keeps the string in a local
// variable until ExpectNames has returned.
struct TNamed {
    std::u16string_view Control;
    std::u16string_view Name;
    // Wine's standard objects name the control too; they give a list box,
    // a bar or a status bar no name, whatever the program sets.
    bool NamedUnderWine = true;
};

// Looks up each listed control in the form and compares its accessible name. A control that is not
// listed is not checked, so a new control needs a row of its own in the test of its window.
void ExpectNames(const forms::TForm& form, const std::vector<TNamed>& expected)
{
    for (const TNamed& named : expected) {
        if (!named.NamedUnderWine && testsupport::RunningUnderWine())
            continue;
        const forms::TControl* control = form.FindControl(named.Control);
        // A failed assertion leaves only this helper, not the test that called it: the names after
        // it go unchecked and the test carries on with its next step.
        ASSERT_NE(control, nullptr) << platform::ToUtf8(named.Control);
        EXPECT_EQ(platform::ToUtf8(td::AccessibleName(*control)), platform::ToUtf8(named.Name))
            << "control " << platform::ToUtf8(named.Control);
    }
}

// Each label that names a control stands directly before it, the bevels
// are last, and every control is there once.
void ExpectLabelsBeforeTheirControls(const forms::TForm& form)
{
    const Texts order = td::WindowOrder(form);
    // Gives the position of a name in the window order, or the size of the list if it is absent. A
    // label in last place would thus seem to stand before a missing control; the count of exactly
    // one is what reports a missing one.
    const auto at = [&](std::u16string_view name) {
        return std::find(order.begin(), order.end(), name) - order.begin();
    };
    for (const forms::TControlDef& control : form.Definition().Controls) {
        EXPECT_EQ(std::count(order.begin(), order.end(), control.Name), 1) << platform::ToUtf8(control.Name);
        if (!control.FocusControl.empty()) {
            EXPECT_EQ(at(control.Name) + 1, at(control.FocusControl))
                << platform::ToUtf8(control.Name) << " before " << platform::ToUtf8(control.FocusControl);
        }
    }
    // Everything from the first bevel to the end must be a bevel as well. Without bevels this is
    // the end of the list, and the check over the empty rest holds.
    const auto firstBevel = std::find_if(order.begin(), order.end(), [&](const std::u16string& name) {
        return form.FindControl(name)->Kind() == forms::TControlKind::Bevel;
    });
    EXPECT_TRUE(std::all_of(firstBevel, order.end(), [&](const std::u16string& name) {
        return form.FindControl(name)->Kind() == forms::TControlKind::Bevel;
    })) << "the bevels are not last";
}

TEST(ScreenReaderNamesTest, MainWindowAfterADrop)
{
    testsupport::ScratchDir dir(testsupport::PlainTestParent());
    // The stream is a temporary, so the file is written and closed at the end of this statement,
    // before the drop opens it.
    std::ofstream(dir.path("dropped.txt")) << "sixteen bytes..";
    app::TADSForm form;
    form.Show();
    ASSERT_TRUE(td::Drop(form, {dir.u16("dropped.txt")}));
    const auto& label = testsupport::Get<forms::TLabel>(form, u"TrgLB");
    const auto& bar = testsupport::Get<forms::TStatusBar>(form, u"StsBar");
    // The path depends on the scratch folder, so it and the status are read back from the controls
    // after the drop. What is tested is that the accessible name equals the text on show.
    const std::u16string path = td::Caption(label);
    const std::u16string status = td::StatusText(bar);
    // Keeps the comparison of the status bar's name from passing on two empty strings.
    ASSERT_FALSE(status.empty());
    ExpectNames(form, {
                          {u"TrgLB", path},
                          {u"ADSLBox", u"Streams", false},
                          {u"UseAPICBox", u"Use FindXXXStreamW API"},
                          {u"MakeBtn", u"Make test datafile"},
                          {u"StsBar", status, false},
                      });
    ExpectLabelsBeforeTheirControls(form);
}

TEST(ScreenReaderNamesTest, SaveDialogNamesEachEditByItsLabel)
{
    dialogs::TSaveForm form(nullptr);
    form.Show();
    // The edits are expected under the texts of Label1 and Label2, not under their own contents.
    // The order check that follows guards the label's place directly before its edit.
    ExpectNames(form, {
                          {u"ADSNameLB", u"ADSName"},
                          {u"Label1", u"savename"},
                          {u"Label2", u"savefolder"},
                          {u"NameEd", u"savename"},
                          {u"FolderEd", u"savefolder"},
                          {u"FolderBtn", u"Folder"},
                          {u"SaveBtn", u"Save"},
                          {u"CancelBtn", u"Cancel"},
                      });
    ExpectLabelsBeforeTheirControls(form);
    EXPECT_EQ(td::TabSequence(form), (Texts{u"NameEd", u"FolderEd", u"FolderBtn", u"SaveBtn", u"CancelBtn"}));
}

TEST(ScreenReaderNamesTest, ProgressWindowNamesItsBar)
{
    dialogs::TSaveProgForm form(nullptr);
    form.Show();
    // The bar's name is a text of its own, not one of the percentages on the labels around it.
    ExpectNames(form, {
                          {u"Label1", u"0%"},
                          {u"Label2", u"100%"},
                          {u"ProgBar", u"Progress", false},
                          {u"CancelBtn", u"Cancel"},
                      });
    ExpectLabelsBeforeTheirControls(form);
}

// The names follow what the controls show when it changes.
TEST(ScreenReaderNamesTest, AButtonsNewCaptionIsItsName)
{
    dialogs::TSaveProgForm form(nullptr);
    form.Show();
    auto& button = testsupport::Get<forms::TButton>(form, u"CancelBtn");
    // The ampersand only marks the access key, so it must not turn up in the name.
    button.SetCaption(u"&Ok");
    EXPECT_EQ(td::AccessibleName(button), u"Ok");
}

} // namespace
