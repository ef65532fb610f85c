#include <functional>
#include <stdexcept>
#include <utility>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/forms/application.h"
#include "platform/forms/test_driver.h"
#include "platform/runtime/exceptions.h"
#include "tests/support/form_checks.h"
#include "tests/support/forms_support.h"

namespace {

namespace td = forms::testdriver;

// Lies in the range Windows leaves to applications (0x8000 to 0xBFFF), so no system message has
// this number.
constexpr UINT WM_TEST = 0x8501;

using enum forms::TControlKind;

// OkBtn carries a modal result and ThrowBtn none, so a click on ThrowBtn runs its handler without
// closing the form.
constexpr forms::TControlDef RecordingControls[] = {
    {.Kind = Button, .Name = u"ThrowBtn", .Bounds = {8, 8, 80, 25}, .Caption = u"&Throw", .TabOrder = 0},
    {.Kind = Button, .Name = u"OkBtn", .Bounds = {96, 8, 80, 25}, .Caption = u"&Ok", .TabOrder = 1,
     .ModalResult = forms::mrOk},
};

constexpr forms::TFormDef RecordingDefinition{
    .Name = u"RecordingForm", .Caption = u"Recording", .ClientWidth = 200, .ClientHeight = 100,
    .Controls = RecordingControls};

// The same form under another name, for one shown over it.
constexpr forms::TFormDef InnerDefinition{
    .Name = u"InnerForm", .Caption = u"Inner", .ClientWidth = 200, .ClientHeight = 100,
    .Controls = RecordingControls};

// A form that records the messages it receives and can act on them.
class RecordingForm : public forms::TForm {
public:
    // Messages in order of arrival. Tests compare the whole list with a single WM_TEST, so a
    // message delivered twice, or an unexpected one, fails them.
    std::vector<UINT> Received;
    // Anything but mrNone makes the next handled message set this result and pump messages before
    // it returns.
    int CloseWith = forms::mrNone;
    bool ClosedDuringHandler = false;
    bool Throw = false;
    int Shown = 0;
    // Lets messages through until `Until` holds, from inside the first
    // message (as the copy loop does).
    std::function<bool()> Until;
    // Noted inside OkBtn's click handler; true means the handler ran before the form closed.
    bool VisibleAtOkClick = false;
    // Set when a pump inside the loop brought no message or more than one.
    bool MissedAPost = false;

    explicit RecordingForm(const forms::TFormDef& definition = RecordingDefinition) : forms::TForm(definition)
    {
        ThrowBtn.OnClick = [](forms::TControl*) { throw runtime::Exception(u"boom from a handler"); };
        OkBtn.OnClick = [this](forms::TControl*) { VisibleAtOkClick = Visible(); };
    }

    forms::TButton& ThrowBtn = Control<forms::TButton>(u"ThrowBtn");
    forms::TButton& OkBtn = Control<forms::TButton>(u"OkBtn");

protected:
    void FormShow() override { ++Shown; }

    // Records first, then follows at most one of the three behaviours: throwing, looping on Until,
    // or closing with CloseWith. With none chosen it only records, which is what the messages
    // nested inside the loop rely on.
    void WndProc(forms::TMessage& message) override
    {
        Received.push_back(message.Msg);
        if (Throw)
            throw runtime::Exception(u"boom from a message");
        if (Until) {
            // Empties Until before looping. The messages pumped below come back into this same
            // method, and with Until still set each would start a loop of its own.
            const auto until = std::exchange(Until, {});
            while (!until()) {
                PostMessage(WM_TEST);
                const std::size_t before = Received.size();
                // The nested call adds to Received, so one post and one pump must raise its size
                // by exactly one, say from 1 to 2.
                forms::TApplication::ProcessMessages();
                // What was posted arrives at the very next call.
                if (Received.size() != before + 1) {
                    MissedAPost = true;
                    // Leaving here keeps a lost post from turning into an endless loop; the test
                    // then fails on MissedAPost.
                    break;
                }
            }
            SetModalResult(forms::mrOk);
            return;
        }
        if (CloseWith != forms::mrNone) {
            // Pumps messages after setting the result, to give the form every chance to close too
            // early. It must still be visible when the pump returns.
            SetModalResult(CloseWith);
            forms::TApplication::ProcessMessages();
            ClosedDuringHandler = !Visible();
        }
    }
};

TEST(FormTest, PostedMessageArrivesLaterNotAtOnce)
{
    RecordingForm form;
    form.PostMessage(WM_TEST);
    // Nothing has pumped messages yet, so a handler called directly by PostMessage would show
    // here.
    EXPECT_TRUE(form.Received.empty());
    forms::TApplication::ProcessMessages();
    EXPECT_EQ(form.Received, std::vector<UINT>{WM_TEST});
}

// A loop that lets messages through after every small step: what was
// posted arrives at the very next call, and the window system's events
// and timers still come (the driver's watch of modal forms runs on one).
TEST(FormTest, ATightLoopLettingMessagesThroughGetsPostedMessagesAndTimers)
{
    RecordingForm form;
    bool timerFired = false;
    bool watching = false;
    form.Until = [&] {
        // exchange returns false on the first call only, so the watch is set once, from inside the
        // running handler. Later calls just report whether it has fired.
        if (!std::exchange(watching, true))
            td::WhenModal([&timerFired](forms::TForm&) { timerFired = true; });
        return timerFired;
    };
    // Posted before the form is shown and handled once the modal loop runs, so the nested loop
    // starts while the form is modal.
    form.PostMessage(WM_TEST);
    EXPECT_EQ(form.ShowModal(), forms::mrOk);
    EXPECT_TRUE(timerFired);
    EXPECT_FALSE(form.MissedAPost);
    // The message that started the loop and at least one posted from inside it.
    EXPECT_GE(form.Received.size(), 2u);
}

TEST(FormTest, ModalResultSetInAHandlerClosesAfterTheHandler)
{
    RecordingForm form;
    form.CloseWith = forms::mrOk;
    form.PostMessage(WM_TEST);
    // Returns only because the result set in the handler takes effect once that handler is done.
    EXPECT_EQ(form.ShowModal(), forms::mrOk);
    EXPECT_FALSE(form.ClosedDuringHandler);
    EXPECT_FALSE(td::IsVisible(form));
}

TEST(FormTest, AButtonWithAModalResultClosesTheFormAfterItsHandler)
{
    RecordingForm form;
    td::WhenModal([](forms::TForm& shown) { td::Click(testsupport::Get<forms::TButton>(shown, u"OkBtn")); });
    EXPECT_EQ(form.ShowModal(), forms::mrOk);
    EXPECT_TRUE(form.VisibleAtOkClick);
}

TEST(FormTest, FormShowRunsEachTimeTheFormIsShown)
{
    RecordingForm form;
    // The same form is shown twice, so Shown must go 1, 2; a hook run only at creation would stop
    // at 1.
    for (int round = 1; round <= 2; ++round) {
        td::WhenModal([](forms::TForm& shown) { td::CloseBox(shown); });
        form.ShowModal();
        EXPECT_EQ(form.Shown, round);
    }
}

// While it lives, the driver's failures are kept to be read instead of
// failing the running test; afterwards they fail it again.
class WaitFailures {
public:
    WaitFailures()
    {
        td::OnWaitFailure([this](const std::string& text) { reports_.push_back(text); });
    }
    ~WaitFailures()
    {
        td::OnWaitFailure([](const std::string& text) { ADD_FAILURE() << text; });
    }
    WaitFailures(const WaitFailures&) = delete;
    WaitFailures& operator=(const WaitFailures&) = delete;
    const std::vector<std::string>& reports() const { return reports_; }

private:
    std::vector<std::string> reports_;
};

// A modal form whose answer never comes (here the test's only wait is
// for a message box) is closed once the wait limit has passed, with a
// failure that names it and what the test waited for, instead of holding
// the test in its loop.
TEST(FormTest, AModalFormNothingAnswersIsClosedWithAFailureNamingIt)
{
    WaitFailures failures;
    std::u16string box;
    td::WhenMessageBox(&box, 200);
    RecordingForm form;
    EXPECT_EQ(form.ShowModal(), forms::mrCancel);
    const auto& reports = failures.reports();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].rfind("the modal form RecordingForm \"Recording\" waited 1", 0), 0u) << reports[0];
    EXPECT_NE(reports[0].find("a message box (0.2 s)"), std::string::npos) << reports[0];
}

// A modal form whose wait has acted stays open for as long as the test
// works with it through the driver, longer than the wait limit too.
TEST(FormTest, AModalFormTheTestIsStillWorkingWithIsLeftOpen)
{
    WaitFailures failures;
    RecordingForm form;
    bool upAfterTheLimit = false;
    td::WhenModal([&](forms::TForm& shown) {
        td::WaitUntil([] { return false; }, td::WaitLimitMs + 1500);
        upAfterTheLimit = td::IsVisible(shown) && shown.ModalResult() == forms::mrNone;
        td::Click(testsupport::Get<forms::TButton>(shown, u"OkBtn"));
    });
    EXPECT_EQ(form.ShowModal(), forms::mrOk);
    EXPECT_TRUE(upAfterTheLimit);
    EXPECT_EQ(failures.reports(), std::vector<std::string>{});
}

// The answer to a modal form opens a second one that nothing answers: once
// the wait limit has passed the inner form is closed with a failure naming
// it, and the test goes on with the outer one instead of hanging.
TEST(FormTest, AnInnerModalFormNothingAnswersIsClosedWithAFailureNamingIt)
{
    WaitFailures failures;
    RecordingForm outer;
    RecordingForm inner(InnerDefinition);
    int innerResult = forms::mrNone;
    td::WhenModal([&](forms::TForm& shown) {
        innerResult = inner.ShowModal();
        td::CloseBox(shown);
    });
    EXPECT_EQ(outer.ShowModal(), forms::mrCancel);
    EXPECT_EQ(innerResult, forms::mrCancel);
    ASSERT_EQ(failures.reports().size(), 1u);
    EXPECT_EQ(failures.reports()[0].rfind("the modal form InnerForm \"Inner\" waited 1", 0), 0u)
        << failures.reports()[0];
}

TEST(FormTest, CloseBoxEndsAModalFormWithCancel)
{
    RecordingForm form;
    td::WhenModal([](forms::TForm& shown) { td::CloseBox(shown); });
    EXPECT_EQ(form.ShowModal(), forms::mrCancel);
}

TEST(FormTest, AFormThatIsNotModalClosesWithItsCloseBox)
{
    RecordingForm form;
    form.Show();
    td::CloseBox(form);
    EXPECT_FALSE(td::IsVisible(form));
}

TEST(FormTest, EscapeCancelsAModalFormButLeavesAFormThatIsNotModalOpen)
{
    RecordingForm modal;
    td::WhenModal([](forms::TForm& shown) { td::Press(shown, td::TKey::Escape); });
    EXPECT_EQ(modal.ShowModal(), forms::mrCancel);

    // The same key on a form shown without a modal loop has no modal result to set off, so the
    // form must stay.
    RecordingForm main;
    main.Show();
    td::Press(main, td::TKey::Escape);
    EXPECT_TRUE(td::IsVisible(main));
}

// The first showing ends with OK; during the second, a handled message
// must not close the form with that old result.
TEST(FormTest, ASecondModalShowingStartsWithoutTheFirstOnesResult)
{
    RecordingForm form;
    td::WhenModal([](forms::TForm& shown) { td::Click(testsupport::Get<forms::TButton>(shown, u"OkBtn")); });
    ASSERT_EQ(form.ShowModal(), forms::mrOk);

    bool upAfterTheMessage = false;
    td::WhenModal([&](forms::TForm& shown) {
        form.PostMessage(WM_TEST);
        // Waits for the handler to have run; only then could a leftover mrOk close the form.
        td::WaitUntil([&] { return form.Received.size() == 1; });
        // The condition never holds, so this spends the whole wait pumping, which gives a wrong
        // close time to happen before the check.
        td::WaitUntil([] { return false; }, 50);
        upAfterTheMessage = td::IsVisible(shown) && shown.ModalResult() == forms::mrNone;
        td::CloseBox(shown);
    });
    EXPECT_EQ(form.ShowModal(), forms::mrCancel);
    EXPECT_EQ(form.Received, std::vector<UINT>{WM_TEST});
    EXPECT_TRUE(upAfterTheMessage);
}

// With one modal form shown over another, the one on top takes the input:
// a click on the outer form runs no handler until the inner one is closed.
TEST(FormTest, OnlyTheInnermostModalFormTakesInput)
{
    RecordingForm outer;
    RecordingForm inner;
    int outerClicks = 0;
    int innerClicks = 0;
    outer.ThrowBtn.OnClick = [&outerClicks](forms::TControl*) { ++outerClicks; };
    inner.ThrowBtn.OnClick = [&innerClicks](forms::TControl*) { ++innerClicks; };
    // Starts at -1 so that the 0 expected later proves the line after the inner ShowModal was
    // reached.
    int clicksWhileInnerWasUp = -1;
    td::WhenModal([&](forms::TForm&) {
        // Set from within the outer form's own answer, because the inner form can only be shown
        // over the outer one while that one is modal.
        td::WhenModal(
            [&](forms::TForm&) {
                td::Click(outer.ThrowBtn);
                td::Click(inner.ThrowBtn);
                td::CloseBox(inner);
            },
            &outer);
        inner.ShowModal();
        // Read before the outer form is clicked again, so it counts only the click made while the
        // inner form was up.
        clicksWhileInnerWasUp = outerClicks;
        td::Click(outer.ThrowBtn);
        td::CloseBox(outer);
    });
    outer.ShowModal();
    EXPECT_EQ(clicksWhileInnerWasUp, 0);
    EXPECT_EQ(innerClicks, 1);
    // Two clicks were made on the outer button and one counted: the first was dropped, not kept
    // back and delivered after the inner form closed.
    EXPECT_EQ(outerClicks, 1) << "the outer form takes input again once the inner one is closed";
}

// Tab follows the Tab positions, not the order of the description, whose
// first control Tab reaches is listed fourth.
constexpr forms::TControlDef OutOfOrderControls[] = {
    {.Kind = Label, .Name = u"NameLB", .Bounds = {8, 8, 60, 14}, .Caption = u"Name"},
    {.Kind = ListBox, .Name = u"RowsLBox", .Bounds = {8, 30, 100, 60}, .TabOrder = 1},
    {.Kind = CheckBox, .Name = u"OptionCBox", .Bounds = {116, 30, 80, 17}, .Caption = u"Option", .TabOrder = 3},
    {.Kind = Edit, .Name = u"NameEd", .Bounds = {70, 6, 120, 22}, .TabOrder = 0},
    {.Kind = Button, .Name = u"DoBtn", .Bounds = {116, 60, 75, 25}, .Caption = u"&Do", .TabOrder = 2},
};

constexpr forms::TFormDef OutOfOrderDefinition{
    .Name = u"OutOfOrderForm", .Caption = u"Out of order", .ClientWidth = 200, .ClientHeight = 100,
    .Controls = OutOfOrderControls};

// Tab from the edit goes round the controls in their tab order, back to
// the edit.
void ExpectTabGoesRoundInTabOrder(const forms::TFormDef& definition)
{
    // Checks the order twice: as the driver lists it, and by pressing Tab and asking which control
    // has the focus.
    forms::TForm form(definition);
    form.Show();
    EXPECT_EQ(td::TabSequence(form),
              (std::vector<std::u16string>{u"NameEd", u"RowsLBox", u"DoBtn", u"OptionCBox"}));
    // Typing into the edit gives the round a known starting point. Four presses of Tab then visit
    // the other three stops and return to it.
    td::Type(testsupport::Get<forms::TEdit>(form, u"NameEd"), u'x');
    EXPECT_EQ(td::Focused(form), u"NameEd");
    for (const std::u16string next : {u"RowsLBox", u"DoBtn", u"OptionCBox", u"NameEd"}) {
        td::Press(form, td::TKey::Tab);
        EXPECT_EQ(td::Focused(form), next);
    }
}

TEST(FormTest, TabFollowsTheTabOrderNotTheDescription) { ExpectTabGoesRoundInTabOrder(OutOfOrderDefinition); }

// The same form with a label naming the list: in window order the label
// stands between two Tab stops, and Tab passes over it.
constexpr forms::TControlDef LabelledOutOfOrderControls[] = {
    OutOfOrderControls[0],
    OutOfOrderControls[1],
    OutOfOrderControls[2],
    OutOfOrderControls[3],
    OutOfOrderControls[4],
    {.Kind = Label, .Name = u"RowsLB", .Bounds = {8, 92, 60, 14}, .Caption = u"Rows", .FocusControl = u"RowsLBox"},
};

// Ten pixels taller than the form above, as the added label ends at 92 + 14 = 106.
constexpr forms::TFormDef LabelledOutOfOrderDefinition{
    .Name = u"LabelledOutOfOrderForm", .Caption = u"Out of order", .ClientWidth = 200, .ClientHeight = 110,
    .Controls = LabelledOutOfOrderControls};

TEST(FormTest, ALabelBetweenTwoTabStopsLeavesTheTabOrderAsItIs)
{
    // Tab positions run from 0 to 3 as before, and the label has none, so the expected round is
    // the same.
    ExpectTabGoesRoundInTabOrder(LabelledOutOfOrderDefinition);
}

TEST(FormTest, FixedFrameKeepsTheSizeAndHasNoMinimizeOrMaximize)
{
    RecordingForm form;
    EXPECT_EQ(td::ClientWidth(form), 200);
    EXPECT_EQ(td::ClientHeight(form), 100);
    testsupport::ExpectFixedDialogFrame(form);
}

TEST(FormTest, ExceptionFromAControlHandlerIsReportedAndTheLoopGoesOn)
{
    RecordingForm form;
    std::u16string shown;
    // Both watches are set before ShowModal: one answers the report's message box, the other
    // drives the form.
    td::WhenMessageBox(&shown);
    // The report runs inside the click; afterwards the form still works.
    td::WhenModal([&](forms::TForm&) {
        td::Click(form.ThrowBtn);
        form.PostMessage(WM_TEST);
        // The message gets through only if the loop survived the exception, so this is the proof
        // that it goes on.
        td::WaitUntil([&] { return !form.Received.empty(); });
        form.SetModalResult(forms::mrOk);
    });
    EXPECT_EQ(form.ShowModal(), forms::mrOk);
    EXPECT_EQ(shown, u"boom from a handler");
    EXPECT_EQ(form.Received, std::vector<UINT>{WM_TEST});
}

TEST(FormTest, ExceptionFromAMessageHandlerIsReported)
{
    RecordingForm form;
    // Stays set for the form's whole life, but only one message is posted, so a single report is
    // expected.
    form.Throw = true;
    std::u16string shown;
    td::WhenMessageBox(&shown);
    form.PostMessage(WM_TEST);
    td::WhenModal([&](forms::TForm&) {
        // Keeps the form open until the report's text has been caught; closing earlier could end
        // the loop before the message was handled.
        td::WaitUntil([&] { return !shown.empty(); });
        form.SetModalResult(forms::mrCancel);
    });
    EXPECT_EQ(form.ShowModal(), forms::mrCancel);
    EXPECT_EQ(shown, u"boom from a message");
}

// ---- Controls and components by name -------------------------------------

TEST(FormTest, ControlsAreFoundByNameAndKind)
{
    RecordingForm form;
    // An ASSERT, because the lines below dereference the same lookup and must not run on null.
    ASSERT_NE(form.FindControl(u"OkBtn"), nullptr);
    EXPECT_EQ(form.FindControl(u"OkBtn")->Kind(), forms::TControlKind::Button);
    EXPECT_EQ(&form.FindControl(u"OkBtn")->Form(), &form);
    EXPECT_EQ(form.FindControl(u"NoSuchBtn"), nullptr);
    EXPECT_EQ(td::Geometry(*form.FindControl(u"OkBtn")), (forms::TBounds{96, 8, 80, 25}));
    EXPECT_EQ(td::Caption(*form.FindControl(u"OkBtn")), u"&Ok");
}

// Makes the typed lookup that forms use for their own members callable from a test, with the kind
// and name chosen there.
class LookupForm : public RecordingForm {
public:
    template <typename T>
    T& Take(std::u16string_view name) const
    {
        return Control<T>(name);
    }
};

TEST(FormTest, TakingAMissingControlOrOneOfAnotherKindIsAnError)
{
    LookupForm form;
    EXPECT_NO_THROW(form.Take<forms::TButton>(u"OkBtn"));
    EXPECT_THROW(form.Take<forms::TButton>(u"Missing"), std::logic_error);
    // The name exists but belongs to a button. The lookup must refuse it, as the reference it
    // returns would otherwise be of the wrong type.
    EXPECT_THROW(form.Take<forms::TEdit>(u"OkBtn"), std::logic_error);
}

TEST(FormTest, AComponentIsFoundThroughItsOwnerWhileItLives)
{
    RecordingForm form;
    {
        // The component enters itself with its owner when built and must leave when destroyed. The
        // inner block ends its life while the form lives on, so an entry left behind would be
        // found below as a dangling pointer.
        forms::TComponent browser(form, u"Browser");
        EXPECT_EQ(form.FindComponent(u"Browser"), &browser);
        EXPECT_EQ(&browser.Owner(), &form);
        EXPECT_EQ(form.FindComponent(u"Other"), nullptr);
    }
    EXPECT_EQ(form.FindComponent(u"Browser"), nullptr);
}

} // namespace

namespace {

using Texts = std::vector<std::u16string>;

// Mixes the cases that ordering must tell apart: a bevel listed first, a label that names nothing,
// a label separated from its edit by another edit, and a label for a control that Tab does not
// reach.
constexpr forms::TControlDef NamingControls[] = {
    {.Kind = Bevel, .Name = u"Frame", .Bounds = {0, 0, 200, 100}},
    {.Kind = Label, .Name = u"Heading", .Bounds = {8, 4, 80, 14}, .Caption = u"heading"},
    {.Kind = Label, .Name = u"NameLabel", .Bounds = {8, 24, 40, 14}, .Caption = u"name", .FocusControl = u"NameEd"},
    {.Kind = Edit, .Name = u"OtherEd", .Bounds = {50, 44, 100, 22}, .TabOrder = 0},
    {.Kind = Edit, .Name = u"NameEd", .Bounds = {50, 20, 100, 22}, .TabOrder = 1},
    {.Kind = Label, .Name = u"BarLabel", .Bounds = {8, 70, 40, 14}, .Caption = u"bar", .FocusControl = u"Bar"},
    {.Kind = ProgressBar, .Name = u"Bar", .Bounds = {50, 70, 100, 14}, .Max = 10},
};

constexpr forms::TControlDef LabelOfNothing[] = {
    {.Kind = Label, .Name = u"Orphan", .Bounds = {8, 8, 40, 14}, .Caption = u"orphan", .FocusControl = u"Gone"},
};

} // namespace

// Each label directly before the control it names, wherever that stands;
// the rest by Tab position, then in description order, bevels last.
TEST(FormTest, WindowOrderPutsEachLabelBeforeItsControlAndTheBevelsLast)
{
    const forms::TFormDef definition{.Name = u"NamingForm", .Caption = u"Naming", .ClientWidth = 200,
                                     .ClientHeight = 100, .Controls = NamingControls};
    Texts names;
    for (const forms::TControlDef* control : forms::WindowOrder(definition))
        names.push_back(std::u16string(control->Name));
    // OtherEd has Tab position 0 and NameEd 1, which pulls NameLabel in just before it. Heading,
    // BarLabel and Bar have no position and keep their described order. Frame, listed first, goes
    // last.
    const Texts expected{u"OtherEd", u"NameLabel", u"NameEd", u"Heading", u"BarLabel", u"Bar", u"Frame"};
    EXPECT_EQ(names, expected);
    forms::TForm form(definition);
    // The real form must stack its windows as the function computed from the description alone.
    EXPECT_EQ(td::WindowOrder(form), expected);
    EXPECT_EQ(td::TabSequence(form), (Texts{u"OtherEd", u"NameEd"}));
}

TEST(FormTest, ALabelNamingAControlTheFormLacksIsAnError)
{
    const forms::TFormDef definition{.Name = u"OrphanForm", .Caption = u"Orphan", .ClientWidth = 100,
                                     .ClientHeight = 40, .Controls = LabelOfNothing};
    // The computed order and the form's constructor must both refuse the name, so such a
    // description fails at once and not when the label is used.
    EXPECT_THROW(forms::WindowOrder(definition), std::logic_error);
    EXPECT_THROW(forms::TForm form(definition), std::logic_error);
}
