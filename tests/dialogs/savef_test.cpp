#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "dialogs/browseflw.h"
#include "dialogs/savef.h"
#include "platform/forms/test_driver.h"
#include "tests/support/wine.h"
#include "tests/support/form_checks.h"
#include "tests/support/forms_support.h"
#include "tests/support/owner_form.h"
#include "tests/support/test_volume.h"

namespace fs = std::filesystem;
namespace td = forms::testdriver;
using dialogs::TSaveForm;
using testsupport::Get;
using testsupport::ScratchDir;
using Texts = std::vector<std::u16string>;

namespace {

// These helpers find a control by its name in the form, so a renamed control breaks the tests that
// use it.
forms::TEdit& NameEd(const TSaveForm& form) { return Get<forms::TEdit>(form, u"NameEd"); }
forms::TEdit& FolderEd(const TSaveForm& form) { return Get<forms::TEdit>(form, u"FolderEd"); }
forms::TButton& Btn(const TSaveForm& form, std::u16string_view name) { return Get<forms::TButton>(form, name); }

// Runs Execute on a fresh form; `drive` acts on the form while it is modal
// and must close it.
struct Outcome {
    bool Saved = false;
    // Starts with a marker instead of an empty text, so a cancelled run can show that Execute did
    // not write to the path at all.
    std::u16string Path = u"untouched";
};

Outcome ExecuteWith(const std::u16string& displayName, std::function<void(TSaveForm&)> drive)
{
    TSaveForm form(nullptr);
    // Has to be armed before Execute, which does not return while the form is open. Holding the
    // form by reference is sound because the handler runs within Execute, while the local form
    // still exists.
    td::WhenModal([&form, drive](forms::TForm&) { drive(form); });
    Outcome outcome;
    outcome.Saved = form.Execute(displayName, outcome.Path);
    return outcome;
}

// ---- How the dialog looks ------------------------------------------------

using testsupport::ControlCase;

class SaveFormLayoutTest : public ::testing::TestWithParam<ControlCase> {};

TEST_P(SaveFormLayoutTest, EachControlSitsWhereTheFormPutsItWithItsCaption)
{
    TSaveForm form(nullptr);
    testsupport::ExpectControl(form, GetParam());
}

using enum forms::TControlKind;

// The four numbers fit together as left, top, width and height: Bevel1 ends at 2 + 26 = 28, where
// Bevel2 begins, and NameEd (68 + 326) and FolderBtn (340 + 54) share the right edge 394. Moving
// one control therefore usually means changing its neighbours' rows too.
INSTANTIATE_TEST_SUITE_P(
    Controls, SaveFormLayoutTest,
    ::testing::Values(ControlCase{u"Bevel1", Bevel, {3, 2, 398, 26}, u""},
                      ControlCase{u"ADSNameLB", Label, {8, 8, 386, 14}, u"ADSName"},
                      ControlCase{u"Bevel2", Bevel, {3, 28, 398, 58}, u""},
                      ControlCase{u"Label1", Label, {8, 37, 54, 14}, u"savename"},
                      ControlCase{u"Label2", Label, {8, 62, 55, 14}, u"savefolder"},
                      ControlCase{u"NameEd", Edit, {68, 34, 326, 22}, u""},
                      ControlCase{u"FolderEd", Edit, {69, 59, 267, 22}, u""},
                      ControlCase{u"FolderBtn", Button, {340, 58, 54, 25}, u"&Folder"},
                      ControlCase{u"SaveBtn", Button, {75, 92, 75, 25}, u"&Save"},
                      ControlCase{u"CancelBtn", Button, {256, 92, 75, 25}, u"&Cancel"}),
    testsupport::ControlCaseName);

TEST(SaveFormTest, HasItsCaptionSizeFontAndFixedFrame)
{
    TSaveForm form(nullptr);
    EXPECT_EQ(td::Caption(form), u"Save alternate data stream");
    EXPECT_EQ(td::ClientWidth(form), 406);
    EXPECT_EQ(td::ClientHeight(form), 123);
    testsupport::ExpectFormFont(form);
    testsupport::ExpectFixedDialogFrame(form);
}

TEST(SaveFormTest, TheFolderBrowserIsAPartOfTheFormTitledSaveFolder)
{
    TSaveForm form(nullptr);
    // The cast gives null both when no component has that name and when it has another type, so
    // the ASSERT below covers both before the pointer is used.
    auto* browser = dynamic_cast<dialogs::TBrowseFolderW*>(form.FindComponent(u"BrowseFolderW"));
    ASSERT_NE(browser, nullptr);
    EXPECT_EQ(browser->Title(), u"Save Folder");
    EXPECT_EQ(&browser->Owner(), &form);
}

TEST(SaveFormTest, IsCentredOnItsOwner)
{
    // The owner comes before the form, so it outlives it, and it is shown first so that there is a
    // place on screen to centre on.
    testsupport::OwnerForm owner;
    owner.Show();
    TSaveForm form(&owner);
    forms::TBounds shown{};
    td::WhenModal([&](forms::TForm& modal) {
        // The position is read before the close box is pressed, while the form is still on screen.
        shown = td::ScreenGeometry(modal);
        td::CloseBox(modal);
    });
    std::u16string path;
    form.Execute(u"a:b:$DATA", path);
    EXPECT_TRUE(testsupport::CentredOn(shown, td::ScreenGeometry(owner)));
}

TEST(SaveFormTest, TabOrderRunsFromNameToCancel)
{
    TSaveForm form(nullptr);
    EXPECT_EQ(td::TabSequence(form), (Texts{u"NameEd", u"FolderEd", u"FolderBtn", u"SaveBtn", u"CancelBtn"}));
}

// ---- What it does ----------------------------------------------------------

TEST(SaveFormTest, ProposesANameInTheCurrentFolderAndSavesTheJoinedPath)
{
    std::u16string shownName, proposed, folder;
    bool focusedName = false;
    const Outcome outcome = ExecuteWith(u"velmora.txt:ZZZ:$DATA", [&](TSaveForm& form) {
        // The three captions are read before the fields are overwritten, so they hold what the
        // form proposed by itself.
        shownName = td::Caption(Get<forms::TLabel>(form, u"ADSNameLB"));
        proposed = td::Caption(NameEd(form));
        folder = td::Caption(FolderEd(form));
        // Focus may arrive only after the handler has started, so the test waits for it up to a
        // limit instead of reading it once.
        focusedName = td::WaitUntil([&form] { return td::Focused(form) == u"NameEd"; }, 2000);
        FolderEd(form).SetText(u"/some/folder");
        NameEd(form).SetText(u"chosen name.bin");
        td::Click(Btn(form, u"SaveBtn"));
    });

    EXPECT_EQ(shownName, u"velmora.txt:ZZZ:$DATA");
    // The type :$DATA is dropped and the colon before the stream name becomes a dot, which gives a
    // single valid file name.
    EXPECT_EQ(proposed, u"velmora.txt.ZZZ");
    EXPECT_EQ(folder, testsupport::U16(fs::current_path()));
    EXPECT_TRUE(focusedName);
    EXPECT_TRUE(outcome.Saved);
    // The result is made of the texts as they stood when Save was clicked, not of the proposal,
    // with one delimiter put between them.
    EXPECT_EQ(outcome.Path, u"/some/folder" + std::u16string(1, platform::PathDelim) + u"chosen name.bin");
}

// A root folder keeps its own delimiter; the path is passed on as joined.
TEST(SaveFormTest, RootFolderGivesTwoDelimitersInARow)
{
    const Outcome outcome = ExecuteWith(u"x:s:$DATA", [](TSaveForm& form) {
        // The name field is left alone, so the proposal x.s ends the path. The folder is one
        // delimiter and the join adds another, which makes two.
        FolderEd(form).SetText(std::u16string(1, platform::PathDelim));
        td::Click(Btn(form, u"SaveBtn"));
    });
    EXPECT_EQ(outcome.Path, std::u16string(2, platform::PathDelim) + u"x.s");
}

// Saving onto a file that exists asks first, No the default; No leaves the
// dialog open and the file as it was, Yes saves.
TEST(SaveFormTest, SavingOntoAnExistingFileAsksFirst)
{
    ScratchDir dir(testsupport::PlainTestParent());
    testsupport::WriteBytes(dir.path() / "f.txt.ZZZ", "kept");
    std::vector<td::TQuestion> asked;
    bool openAfterNo = false;
    const Outcome outcome = ExecuteWith(u"f.txt:ZZZ:$DATA", [&](TSaveForm& form) {
        FolderEd(form).SetText(testsupport::U16(dir.path()));
        td::WhenQuestion([&](const td::TQuestion& question) {
            asked.push_back(question);
            return false;
        });
        td::Click(Btn(form, u"SaveBtn"));
        openAfterNo = td::WaitUntil([&] { return asked.size() == 1; }, 5000) &&
                      form.ModalResult() == forms::mrNone && td::IsVisible(form);
        td::WhenQuestion([&](const td::TQuestion& question) {
            asked.push_back(question);
            return true;
        });
        td::Click(Btn(form, u"SaveBtn"));
    });

    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0].Title, u"Confirm Save As");
    EXPECT_EQ(asked[0].Text, u"f.txt.ZZZ already exists. Do you want to replace it?");
    EXPECT_TRUE(asked[0].NoIsDefault);
    EXPECT_TRUE(openAfterNo);
    EXPECT_TRUE(outcome.Saved);
    EXPECT_EQ(outcome.Path, testsupport::U16(dir.path() / "f.txt.ZZZ"));
    EXPECT_EQ(testsupport::ReadBytes(dir.path() / "f.txt.ZZZ"), "kept") << "the dialog writes nothing";
}

// Only a file is asked about: a new name, or a folder of that name (which
// the copy then cannot create), closes the dialog at once. A question
// would be left unanswered and fail the test.
TEST(SaveFormTest, ANewNameOrAFolderOfThatNameAsksNothing)
{
    ScratchDir dir(testsupport::PlainTestParent());
    fs::create_directory(dir.path() / "f.txt.dir");
    for (const char16_t* display : {u"f.txt:new:$DATA", u"f.txt:dir:$DATA"}) {
        const Outcome outcome = ExecuteWith(display, [&](TSaveForm& form) {
            FolderEd(form).SetText(testsupport::U16(dir.path()));
            td::Click(Btn(form, u"SaveBtn"));
        });
        EXPECT_TRUE(outcome.Saved);
    }
}

struct CloseCase {
    const char* Name;
    // Has to end the modal state by itself, because nothing after it in the handler closes the
    // form.
    std::function<void(TSaveForm&)> Close;
};

class SaveFormCloseTest : public ::testing::TestWithParam<CloseCase> {};

TEST_P(SaveFormCloseTest, ReturnsFalseLeavesThePathAndCreatesNothing)
{
    ScratchDir dir(testsupport::PlainTestParent());
    const Outcome outcome = ExecuteWith(u"velmora.txt:ZZZ:$DATA", [&](TSaveForm& form) {
        // Pointing the form at an empty scratch folder makes a wrongly created file visible: it
        // would appear there and fail the emptiness check.
        FolderEd(form).SetText(testsupport::U16(dir.path()));
        GetParam().Close(form);
    });

    EXPECT_FALSE(outcome.Saved);
    EXPECT_EQ(outcome.Path, u"untouched");
    EXPECT_TRUE(fs::is_empty(dir.path()));
}

INSTANTIATE_TEST_SUITE_P(
    Ways, SaveFormCloseTest,
    ::testing::Values(CloseCase{"CancelButton", [](TSaveForm& f) { td::Click(Btn(f, u"CancelBtn")); }},
                      CloseCase{"CloseBox", [](TSaveForm& f) { td::CloseBox(f); }},
                      CloseCase{"Escape", [](TSaveForm& f) { td::Press(f, td::TKey::Escape); }}),
    [](const auto& testCase) { return std::string(testCase.param.Name); });

// Save is the default button: Enter saves from wherever the focus is,
// except on another button, which Enter presses instead.
struct EnterCase {
    const char* Name;
    int Tabs;  // from the name field, where the focus starts
    // The control expected to have the focus after the tabs. It is checked apart from the outcome,
    // so a changed tab order is reported as such and not as a wrong reaction to Enter.
    std::u16string_view Focus;
    bool Saved;
};

class SaveFormEnterTest : public ::testing::TestWithParam<EnterCase> {};

TEST_P(SaveFormEnterTest, SavesUnlessTheFocusIsOnCancel)
{
    std::u16string focused;
    const Outcome outcome = ExecuteWith(u"velmora.txt:ZZZ:$DATA", [&](TSaveForm& form) {
        // The tabs are counted from the name field, so the focus must be there before the first
        // one. From there, three tabs pass FolderEd and FolderBtn and land on SaveBtn.
        td::WaitUntil([&form] { return td::Focused(form) == u"NameEd"; }, 2000);
        FolderEd(form).SetText(u"/f");
        for (int tab = 0; tab < GetParam().Tabs; ++tab)
            td::Press(form, td::TKey::Tab);
        // Read before Enter is pressed, because Enter may close the form and take the focus away.
        focused = td::Focused(form);
        td::Press(form, td::TKey::Enter);
        // If Enter closed nothing, the form would stay modal and Execute would never return. The
        // close box turns that into a failed expectation where a save was due.
        if (form.ModalResult() == forms::mrNone)
            td::CloseBox(form);
    });
    EXPECT_EQ(focused, GetParam().Focus);
    EXPECT_EQ(outcome.Saved, GetParam().Saved);
    // The path is compared only for a save, since a cancelled run leaves the marker text in it.
    if (GetParam().Saved) {
        EXPECT_EQ(outcome.Path, u"/f" + std::u16string(1, platform::PathDelim) + u"velmora.txt.ZZZ");
    }
}

// Two tabs would stop on the folder button, which Enter presses, opening a browse that this test
// has no answer for.
INSTANTIATE_TEST_SUITE_P(Focus, SaveFormEnterTest,
                         ::testing::Values(EnterCase{"InTheName", 0, u"NameEd", true},
                                           EnterCase{"InTheFolder", 1, u"FolderEd", true},
                                           EnterCase{"OnSave", 3, u"SaveBtn", true},
                                           EnterCase{"OnCancel", 4, u"CancelBtn", false}),
                         [](const auto& testCase) { return std::string(testCase.param.Name); });

struct KeyCase {
    const char* Name;
    char16_t Typed;
    // True when the character must reach the text, false when the field must drop it.
    bool Kept;
};

class SaveFormKeyTest : public ::testing::TestWithParam<KeyCase> {};

TEST_P(SaveFormKeyTest, TypedCharactersAFileNameMayNotHoldAreDiscarded)
{
    std::u16string text;
    ExecuteWith(u"a:b:$DATA", [&](TSaveForm& form) {
        // The starting text is set directly and only the next character is typed, so the result
        // shows what happened to that one key: q gives abq, while an asterisk leaves ab.
        NameEd(form).SetText(u"ab");
        td::Type(NameEd(form), GetParam().Typed);
        text = td::Caption(NameEd(form));
        td::CloseBox(form);
    });
    EXPECT_EQ(text, GetParam().Kept ? u"ab" + std::u16string(1, GetParam().Typed) : u"ab");
}

// The refused keys are characters that Windows does not allow in a file name. The accepted ones
// include a space, a dot and a character outside ASCII, so a filter that admits only plain letters
// and digits would fail.
INSTANTIATE_TEST_SUITE_P(Keys, SaveFormKeyTest,
                         ::testing::Values(KeyCase{"Asterisk", u'*', false}, KeyCase{"Question", u'?', false},
                                           KeyCase{"Colon", u':', false}, KeyCase{"Bar", u'|', false},
                                           KeyCase{"Quote", u'"', false}, KeyCase{"Backslash", u'\\', false},
                                           KeyCase{"Letter", u'q', true}, KeyCase{"Digit", u'7', true},
                                           KeyCase{"Space", u' ', true}, KeyCase{"Dot", u'.', true},
                                           KeyCase{"Cjk", u'雲', true}),
                         [](const auto& testCase) { return std::string(testCase.param.Name); });

TEST(SaveFormTest, BackspaceAndTypedTextPass)
{
    std::u16string text;
    ExecuteWith(u"a:b:$DATA", [&](TSaveForm& form) {
        NameEd(form).SetText(u"");
        // Dropping the asterisk and the question mark from the ten characters leaves "abcd 1.x".
        // Backspace then removes the x, which it could not do if the field discarded it along with
        // the refused keys.
        for (const char16_t typed : std::u16string_view(u"ab*c?d 1.x"))
            td::Type(NameEd(form), typed);
        td::Press(form, td::TKey::Backspace);
        text = td::Caption(NameEd(form));
        td::CloseBox(form);
    });
    EXPECT_EQ(text, u"abcd 1.");
}

// The folder button opens "Save Folder" at the typed folder; a picked
// folder replaces the text, a cancelled browse leaves it.
class SaveFormFolderTest : public ::testing::Test {
protected:
    // Opens the form, browses once from start and returns the folder text as it stood after the
    // browse. The form itself is then dismissed with the close box, since only the text matters
    // here.
    std::u16string BrowseFrom(const fs::path& start, std::function<std::u16string(const td::TFolderDialog&)> pick)
    {
        std::u16string after;
        ExecuteWith(u"a:b:$DATA", [&](TSaveForm& form) {
            FolderEd(form).SetText(testsupport::U16(start));
            // Armed inside the modal handler and before the click, because the click is what opens
            // the folder dialog. The dialog is copied to the fixture so that the test can look at
            // it after the form is gone.
            td::WhenFolderDialog([&, pick](const td::TFolderDialog& dialog) {
                shown = dialog;
                return pick(dialog);
            });
            td::Click(Btn(form, u"FolderBtn"));
            // Must come after the click, which brings the new text, and before the close box.
            after = td::Caption(FolderEd(form));
            td::CloseBox(form);
        });
        return after;
    }

    ScratchDir dir{testsupport::PlainTestParent()};
    td::TFolderDialog shown;
};

TEST_F(SaveFormFolderTest, PickedFolderReplacesTheText)
{
    SKIP_UNDER_WINE(WINE_FOLDER_SELECTION);
    // The folder must exist before the browse, as the dialog is told to pick it.
    fs::create_directory(dir.path() / "sub");
    const std::u16string after = BrowseFrom(dir.path(), [this](const td::TFolderDialog&) { return dir.u16("sub"); });
    EXPECT_EQ(shown.Title, u"Save Folder");
    EXPECT_EQ(shown.Selected, testsupport::U16(dir.path()));
    EXPECT_EQ(after, dir.u16("sub"));
}

TEST_F(SaveFormFolderTest, CancelledBrowseLeavesTheText)
{
    SKIP_UNDER_WINE(WINE_FOLDER_SELECTION);
    // An empty answer stands for Cancel. The text must then still be the start folder and not
    // become empty.
    const std::u16string after = BrowseFrom(dir.path(), [](const td::TFolderDialog&) { return std::u16string(); });
    EXPECT_EQ(shown.Selected, testsupport::U16(dir.path()));
    EXPECT_EQ(after, testsupport::U16(dir.path()));
}

} // namespace
