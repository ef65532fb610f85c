// The forms vocabulary on the backend of this build, read back from the
// real windows through the test driver: the built window, Tab order, modal
// results, posted messages, drops, the key filter and the default report.
#include <array>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/forms/application.h"
#include "platform/runtime/exceptions.h"
#include "platform/forms/form.h"
#include "platform/forms/test_driver.h"
#include "platform/forms/win/native.h"
#include "platform/shell.h"

namespace {

namespace td = forms::testdriver;
using forms::TControlDef;
using forms::TControlKind;

// Lies in the range from 0x8000 to 0xBFFF that Windows leaves to applications, so it cannot be
// mistaken for a system message in the recorded list.
constexpr UINT WM_TEST = 0x8501;

// Every kind of control, described out of Tab order on purpose.
constexpr std::array SampleControls{
    TControlDef{TControlKind::Bevel, u"Frame", {3, 2, 300, 30}},
    TControlDef{TControlKind::Label, u"PathLB", {8, 8, 200, 14}, u"C:\\a&b\\c"},
    TControlDef{.Kind = TControlKind::ListBox, .Name = u"RowsLBox", .Bounds = {3, 36, 200, 80}, .TabOrder = 1,
                .ItemHeight = 14},
    TControlDef{TControlKind::CheckBox, u"OptionCBox", {210, 36, 90, 17}, u"Option", 3},
    TControlDef{TControlKind::Edit, u"NameEd", {210, 58, 90, 22}, u"first", 0},
    TControlDef{TControlKind::Button, u"DoBtn", {210, 84, 90, 25}, u"&Do", 2},
    TControlDef{TControlKind::Button, u"OkBtn", {8, 120, 75, 25}, u"&Ok", 4, forms::mrOk},
    TControlDef{.Kind = TControlKind::ProgressBar, .Name = u"ProgBar", .Bounds = {90, 124, 120, 17}, .Max = 100},
    TControlDef{TControlKind::StatusBar, u"StsBar", {0, 151, 310, 19}},
};

// 310 and 170 are the size of the client area, without frame and title, which is how the first
// test reads them back.
constexpr forms::TFormDef SampleForm{u"SampleForm", u"Sample", 310, 170, forms::TPosition::ScreenCenter, false,
                                     u"Tahoma", -12, SampleControls};

constexpr std::array<TControlDef, 1> OwnedControls{
    TControlDef{TControlKind::Button, u"CancelBtn", {10, 10, 75, 25}, u"&Cancel", 0, forms::mrCancel},
};
// Placed by its owner instead of the screen, and smaller than SampleForm, so that the centring
// test has an offset to measure.
constexpr forms::TFormDef OwnedForm{u"OwnedForm", u"Owned", 200, 60, forms::TPosition::OwnerFormCenter, false,
                                    u"Tahoma", -12, OwnedControls};

// Records what reaches WndProc; may throw or close from a message.
class SampleWindow : public forms::TForm {
public:
    explicit SampleWindow(const forms::TFormDef& definition = SampleForm, forms::TForm* owner = nullptr)
        : TForm(definition, owner)
    {
    }
    // Message numbers in order of arrival. The tests compare the whole list, so one unexpected
    // message reaching WndProc is enough to fail them.
    std::vector<UINT> Received;
    std::vector<std::u16string> Dropped;
    // While set, each message that reaches WndProc ends in an exception, after it has been
    // recorded.
    bool Throw = false;
    int ShowCount = 0;

    template <typename T>
    T& Get(std::u16string_view name) const
    {
        return Control<T>(name);
    }

protected:
    // Records first, then takes a drop, then throws if asked to. This order lets a test find a
    // message in Received even though handling it failed. The base class's version is not called.
    void WndProc(forms::TMessage& message) override
    {
        Received.push_back(message.Msg);
        if (message.Msg == WM_DROPFILES)
            TakeDrop(reinterpret_cast<HDROP>(message.WParam));
        if (Throw)
            throw runtime::Exception(u"boom from a message");
    }
    void FormShow() override { ++ShowCount; }

private:
    // Copies the paths out of the drop and then releases it. The handle is no longer valid after
    // DragFinish, so every query has to come before that call.
    void TakeDrop(HDROP drop)
    {
        // The index 0xFFFFFFFF asks for the number of files instead of a path.
        const UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
        for (UINT i = 0; i < count; ++i) {
            // Zeroed, with room for 259 characters and the terminating zero, which is ample for
            // the short paths the tests drop.
            WCHAR path[MAX_PATH]{};
            DragQueryFileW(drop, i, path, MAX_PATH);
            Dropped.push_back(platform::FromWide(path));
        }
        DragFinish(drop);
    }
};

TEST(VocabularyTest, EveryControlHasItsDescribedPlaceAndCaption)
{
    SampleWindow form;
    EXPECT_EQ(td::ClientWidth(form), 310);
    EXPECT_EQ(td::ClientHeight(form), 170);
    EXPECT_EQ(td::Caption(form), u"Sample");
    for (const TControlDef& definition : SampleControls) {
        SCOPED_TRACE(platform::ToUtf8(definition.Name));
        forms::TControl* control = form.FindControl(definition.Name);
        ASSERT_NE(control, nullptr);
        EXPECT_EQ(td::Geometry(*control), definition.Bounds);
        // Captions must come back unchanged, ampersands included: the label's path keeps its "a&b"
        // and the button its "&Do". The edit's text is left to the next test, which reads it
        // through Text().
        if (definition.Kind == TControlKind::Label || definition.Kind == TControlKind::Button ||
            definition.Kind == TControlKind::CheckBox) {
            EXPECT_EQ(td::Caption(*control), definition.Caption);
        }
    }
    // FindControl answers an unknown name with null and does not throw, so its callers have to
    // check the result.
    EXPECT_EQ(form.FindControl(u"NoSuchControl"), nullptr);
}

TEST(VocabularyTest, SettingsComeFromTheDescription)
{
    SampleWindow form;
    EXPECT_EQ(td::ItemHeight(form.Get<forms::TListBox>(u"RowsLBox")), 14);
    EXPECT_EQ(td::Maximum(form.Get<forms::TProgressBar>(u"ProgBar")), 100);
    EXPECT_EQ(td::Position(form.Get<forms::TProgressBar>(u"ProgBar")), 0);
    EXPECT_EQ(form.Get<forms::TEdit>(u"NameEd").Text(), u"first");
    EXPECT_EQ(td::StatusText(form.Get<forms::TStatusBar>(u"StsBar")), u"");
    const td::TFontInfo font = td::Font(form);
    EXPECT_EQ(font.Name, u"Tahoma");
    EXPECT_EQ(font.Height, -12);
}

TEST(VocabularyTest, FixedDialogFrameWithMoveAndCloseOnly)
{
    SampleWindow form;
    const td::TFrameInfo frame = td::Frame(form);
    EXPECT_FALSE(frame.Resizable);
    EXPECT_FALSE(frame.MinimizeBox);
    EXPECT_FALSE(frame.MaximizeBox);
    EXPECT_TRUE(frame.CloseBox);
    // The whole list is compared, so an entry for sizing, minimizing or maximizing left in the
    // menu would fail here even if the frame's flags were right.
    EXPECT_EQ(frame.SystemMenu, (std::vector<std::u16string>{u"Move", u"Close"}));
}

TEST(VocabularyTest, ControlsChangeTheRealWindows)
{
    SampleWindow form;
    auto& list = form.Get<forms::TListBox>(u"RowsLBox");
    list.AddItem(u"one");
    list.AddItem(u"two");
    EXPECT_EQ(td::Rows(list), (std::vector<std::u16string>{u"one", u"two"}));
    EXPECT_EQ(list.Count(), 2);
    EXPECT_EQ(list.Item(1), u"two");
    // Adding rows selects none of them; -1 stands for no selection.
    EXPECT_EQ(list.ItemIndex(), -1);
    list.Clear();
    EXPECT_TRUE(td::Rows(list).empty());

    auto& box = form.Get<forms::TCheckBox>(u"OptionCBox");
    box.SetChecked(true);
    EXPECT_TRUE(td::IsChecked(box));
    box.SetEnabled(false);
    // The state is read twice, through the driver and from the control object, because the two
    // must not drift apart.
    EXPECT_FALSE(td::IsEnabled(box));
    EXPECT_FALSE(box.Enabled());

    auto& status = form.Get<forms::TStatusBar>(u"StsBar");
    status.SetSimpleText(u"err(32):busy");
    EXPECT_EQ(td::StatusText(status), u"err(32):busy");
    EXPECT_EQ(status.SimpleText(), u"err(32):busy");

    auto& bar = form.Get<forms::TProgressBar>(u"ProgBar");
    bar.SetPosition(57);
    bar.Repaint();
    EXPECT_EQ(td::Position(bar), 57);

    auto& label = form.Get<forms::TLabel>(u"PathLB");
    // Characters outside the Latin alphabet show that the text reaches the window without passing
    // through a narrow character set that would lose them.
    label.SetCaption(u"Z:\\x\\雲海石灯.txt");
    EXPECT_EQ(td::Caption(label), u"Z:\\x\\雲海石灯.txt");
}

TEST(VocabularyTest, TabFollowsTheTabOrderNotTheDescription)
{
    SampleWindow form;
    form.Show();
    // The orders 0 to 4 belong to NameEd, RowsLBox, DoBtn, OptionCBox and OkBtn, while the
    // description lists RowsLBox and OptionCBox ahead of NameEd. The bevel, the label and the two
    // bars take no part in the sequence.
    EXPECT_EQ(td::TabSequence(form),
              (std::vector<std::u16string>{u"NameEd", u"RowsLBox", u"DoBtn", u"OptionCBox", u"OkBtn"}));
    // Typing leaves the focus on the edit, which gives the two Tab presses below a known start.
    td::Type(form.Get<forms::TEdit>(u"NameEd"), u'x');
    EXPECT_EQ(td::Focused(form), u"NameEd");
    td::Press(form, td::TKey::Tab);
    EXPECT_EQ(td::Focused(form), u"RowsLBox");
    td::Press(form, td::TKey::Tab);
    EXPECT_EQ(td::Focused(form), u"DoBtn");
}

// Bevels come after every other control in the window order, so that what
// a click, a screen reader and the painting meet on a label standing on a
// bevel is the label (the sample describes its bevel first).
TEST(VocabularyTest, BevelsLieBehindTheLabelsOnThem)
{
    SampleWindow form;
    form.Show();
    std::vector<std::u16string> order;
    bool bevelSeen = false;
    // GW_CHILD gives the topmost child and GW_HWNDNEXT the one beneath it, so the loop runs from
    // front to back.
    for (HWND child = GetWindow(form.Handle(), GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        const forms::TControl* control = forms::win::ControlOf(child);
        // A child window that belongs to none of the form's controls does not count in the order.
        if (!control)
            continue;
        order.emplace_back(control->Name());
        const bool bevel = control->Definition().Kind == TControlKind::Bevel;
        // Once a bevel has been met, only bevels may follow: label, bevel passes, but bevel, label
        // fails at the label.
        EXPECT_TRUE(bevel || !bevelSeen) << "a bevel before " << platform::ToUtf8(control->Name());
        bevelSeen = bevelSeen || bevel;
    }
    EXPECT_EQ(order.size(), SampleControls.size());
    const forms::TBounds label = td::Geometry(form.Get<forms::TLabel>(u"PathLB"));
    // The label's bounds {8, 8, 200, 14} give the point (108, 15). It also lies within the bevel,
    // which spans 3 to 303 across and 2 to 32 down, so the window found there depends on the order
    // alone.
    const POINT onLabel{label.Left + label.Width / 2, label.Top + label.Height / 2};
    EXPECT_EQ(ChildWindowFromPointEx(form.Handle(), onLabel, CWP_SKIPINVISIBLE),
              form.Get<forms::TLabel>(u"PathLB").Native().Handle);
}

TEST(VocabularyTest, KeyFilterDiscardsWhatItZeroes)
{
    SampleWindow form;
    form.Show();
    auto& edit = form.Get<forms::TEdit>(u"NameEd");
    // Removes the described text "first", so that only the typed keys can be in the result.
    edit.SetText(u"");
    // The key comes by reference: a handler that sets it to zero discards it, and one that leaves
    // it alone lets it through.
    edit.OnKeyPress = [](forms::TControl*, char16_t& key) {
        if (key == u'*')
            key = 0;
    };
    // The loop over the literal also visits its terminating zero, which must not be typed.
    for (char16_t key : u"a*b")
        if (key)
            td::Type(edit, key);
    EXPECT_EQ(edit.Text(), u"ab");
    EXPECT_EQ(td::Focused(form), u"NameEd");
    // Editing keys still work with a filter installed: "ab" becomes "a".
    td::Press(form, td::TKey::Backspace);
    EXPECT_EQ(edit.Text(), u"a");
}

TEST(VocabularyTest, ClickRunsTheHandlerThenTheModalResultClosesTheForm)
{
    SampleWindow form;
    std::vector<std::string> events;
    auto& ok = form.Get<forms::TButton>(u"OkBtn");
    // Notes whether the form is still on the screen while the handler runs. That is what proves
    // the handler comes before the modal result takes effect.
    ok.OnClick = [&](forms::TControl* sender) {
        events.push_back(sender == &ok ? "click" : "wrong sender");
        events.push_back(form.Visible() ? "still shown" : "hidden");
    };
    // Has to be set up before ShowModal, which does not return until the form is closed; the
    // callback does its work while the form is modal.
    td::WhenModal([&](forms::TForm& shown) {
        EXPECT_EQ(&shown, &form);
        EXPECT_EQ(form.ShowCount, 1);
        td::Click(ok);
    });
    EXPECT_EQ(form.ShowModal(), forms::mrOk);
    EXPECT_EQ(events, (std::vector<std::string>{"click", "still shown"}));
    EXPECT_FALSE(td::IsVisible(form));
}

TEST(VocabularyTest, EscapeAndTheCloseBoxCancelAModalForm)
{
    // Each way of closing gets a new form, so no result is carried over. No button of the sample
    // has mrCancel, so the result cannot come from a button standing in for the key or the close
    // box.
    for (const bool escape : {true, false}) {
        SCOPED_TRACE(escape ? "Escape" : "close box");
        SampleWindow form;
        td::WhenModal([&](forms::TForm& shown) {
            if (escape)
                td::Press(shown, td::TKey::Escape);
            else
                td::CloseBox(shown);
        });
        EXPECT_EQ(form.ShowModal(), forms::mrCancel);
    }
}

TEST(VocabularyTest, AButtonWithoutModalResultLeavesTheFormOpen)
{
    SampleWindow form;
    int clicks = 0;
    form.Get<forms::TButton>(u"DoBtn").OnClick = [&](forms::TControl*) { ++clicks; };
    td::WhenModal([&](forms::TForm& shown) {
        td::Click(form.Get<forms::TButton>(u"DoBtn"));
        EXPECT_TRUE(td::IsVisible(shown));
        // The click has left the form open, so the test must end the modal state itself or
        // ShowModal would never return.
        shown.SetModalResult(forms::mrOk);
    });
    EXPECT_EQ(form.ShowModal(), forms::mrOk);
    EXPECT_EQ(clicks, 1);
}

TEST(VocabularyTest, AModalFormDisablesItsOwnerAndIsCentredOnIt)
{
    SampleWindow owner;
    owner.Show();
    SampleWindow owned(OwnedForm, &owner);
    td::WhenModal(
        [&](forms::TForm& shown) {
            EXPECT_EQ(&shown, &owned);
            // Either a disabled owner window or a disabled button on it satisfies this, since both
            // keep the user from clicking there.
            EXPECT_FALSE(td::IsEnabled(owner.Get<forms::TButton>(u"DoBtn")) &&
                         IsWindowEnabled(owner.Handle()));
            const forms::TBounds outer = td::ScreenGeometry(owner);
            const forms::TBounds inner = td::ScreenGeometry(owned);
            // With widths of 310 and 200 the owned form should start 155 - 100 = 55 pixels right
            // of its owner; 53 to 57 pass. The tolerance is wider for the height.
            EXPECT_NEAR(inner.Left + inner.Width / 2, outer.Left + outer.Width / 2, 2);
            EXPECT_NEAR(inner.Top + inner.Height / 2, outer.Top + outer.Height / 2, 12);
            td::Click(owned.Get<forms::TButton>(u"CancelBtn"));
        },
        &owner);
    EXPECT_EQ(owned.ShowModal(), forms::mrCancel);
    // The owner must be usable again once the modal form has gone.
    EXPECT_TRUE(IsWindowEnabled(owner.Handle()));
}

TEST(VocabularyTest, TheMainFormIsCentredOnTheScreen)
{
    SampleWindow form;
    form.Show();
    const forms::TBounds area = td::ScreenArea();
    const forms::TBounds client = td::ScreenGeometry(form);
    EXPECT_NEAR(client.Left + client.Width / 2, area.Left + area.Width / 2, 2);
    EXPECT_NEAR(client.Top + client.Height / 2, area.Top + area.Height / 2, 12);
}

TEST(VocabularyTest, APostedMessageArrivesLaterThroughTheLoop)
{
    SampleWindow form;
    form.PostMessage(WM_TEST, 7, 9);
    // Posting only queues the message. Nothing may arrive until the wait below lets the message
    // loop run.
    EXPECT_TRUE(form.Received.empty());
    EXPECT_TRUE(td::WaitUntil([&] { return !form.Received.empty(); }, 2000));
    EXPECT_EQ(form.Received, std::vector<UINT>{WM_TEST});
}

// Another program's window taking the activation sends this thread's
// windows messages (WM_ACTIVATEAPP, WM_NCACTIVATE) while it lets messages
// through: what was posted still arrives at that very call.
TEST(VocabularyTest, APostedMessageArrivesAtTheNextCallThoughAnotherThreadSendsMeanwhile)
{
    SampleWindow form;
    for (std::size_t round = 1; round <= 10; ++round) {
        std::thread([&form] { SendNotifyMessageW(form.Handle(), WM_NULL, 0, 0); }).join();
        form.PostMessage(WM_TEST);
        forms::TApplication::ProcessMessages();
        EXPECT_EQ(form.Received.size(), round) << "the post of round " << round << " waited";
    }
}

TEST(VocabularyTest, ADropReachesAFormThatAcceptsFiles)
{
    SampleWindow form;
    // The form has not yet asked for files, so the drop is refused and no message reaches it. This
    // must come before DragAcceptFiles, which changes the answer.
    EXPECT_FALSE(td::Drop(form, {u"C:\\refused.txt"}));
    EXPECT_TRUE(form.Received.empty());
    DragAcceptFiles(form.Handle(), TRUE);
    ASSERT_TRUE(td::Drop(form, {u"C:\\one.txt", u"C:\\雲海\\two"}));
    // Two files in one drop make a single message; the paths are then read from it in the order
    // they were dropped.
    EXPECT_EQ(form.Received, std::vector<UINT>{WM_DROPFILES});
    EXPECT_EQ(form.Dropped, (std::vector<std::u16string>{u"C:\\one.txt", u"C:\\雲海\\two"}));
}

TEST(VocabularyTest, DoubleClickSelectsTheRowFirst)
{
    SampleWindow form;
    auto& list = form.Get<forms::TListBox>(u"RowsLBox");
    for (const char16_t* row : {u"a", u"b", u"c"})
        list.AddItem(row);
    // Neither a row nor the -1 of an empty selection, so a handler that never ran can be told from
    // one that ran with nothing selected.
    int selected = -2;
    list.OnDblClick = [&](forms::TControl* sender) { selected = static_cast<forms::TListBox*>(sender)->ItemIndex(); };
    // Rows count from zero, so this is "c". The handler must already find it selected.
    td::DoubleClickRow(list, 2);
    EXPECT_EQ(selected, 2);
}

// Covers two ways out for an exception, a click handler and a message handled in WndProc. Each
// must end in a message box with the exception's text, and the modal loop must survive both.
TEST(VocabularyTest, AnEscapedExceptionIsReportedAndTheLoopGoesOn)
{
    SampleWindow form;
    form.Get<forms::TButton>(u"DoBtn").OnClick = [](forms::TControl*) {
        throw runtime::EFOpenError(u"Cannot open file \"Z:\\x\". The system cannot find the file specified");
    };
    std::u16string reported;
    td::WhenModal([&](forms::TForm& shown) {
        // Set up before the click, because the report appears while the click is being handled.
        td::WhenMessageBox(&reported);
        td::Click(form.Get<forms::TButton>(u"DoBtn"));
        form.Throw = true;
        form.PostMessage(WM_TEST);
        std::u16string second;
        // It is early enough to wait for the box here: the posted message stays queued until
        // WaitUntil runs the loop. The string must live until the wait is over, since the driver
        // is given its address.
        td::WhenMessageBox(&second);
        EXPECT_TRUE(td::WaitUntil([&] { return !second.empty(); }, 5000));
        EXPECT_EQ(second, u"boom from a message");
        shown.SetModalResult(forms::mrOk);
    });
    EXPECT_EQ(form.ShowModal(), forms::mrOk);
    EXPECT_EQ(reported, u"Cannot open file \"Z:\\x\". The system cannot find the file specified");
    // The message is in the list although its handling threw, because WndProc records before it
    // throws.
    EXPECT_EQ(form.Received, std::vector<UINT>{WM_TEST});
}

TEST(VocabularyTest, AMissingControlIsAProgrammingError)
{
    SampleWindow form;
    // The name exists but belongs to a list box. Asking for it as the wrong type throws, where
    // FindControl merely gives null for an unknown name.
    EXPECT_THROW(form.Get<forms::TButton>(u"RowsLBox"), std::logic_error);
}

} // namespace
