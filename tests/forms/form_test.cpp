#include <vector>

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "platform/runtime/exceptions.h"
#include "platform/forms/form.h"
#include "tests/support/modal.h"

namespace {

constexpr UINT WM_TEST = 0x8501;

// A form that records the messages it receives and can act on them.
class RecordingForm : public forms::TForm {
public:
    std::vector<UINT> Received;
    int CloseWith = forms::mrNone;
    bool ClosedDuringHandler = false;
    bool Throw = false;

    QPushButton* Button = new QPushButton(this);

    RecordingForm()
    {
        resize(200, 100);
        UseFixedDialogFrame();
        OnEvent(Button, &QPushButton::clicked, &RecordingForm::ButtonClick);
    }

    void ButtonClick(QObject*) { throw runtime::Exception(u"boom from a handler"); }

protected:
    void WndProc(forms::TMessage& message) override
    {
        Received.push_back(message.Msg);
        if (Throw)
            throw runtime::Exception(u"boom from a message");
        if (CloseWith != forms::mrNone) {
            SetModalResult(CloseWith);
            forms::TApplication::ProcessMessages();
            ClosedDuringHandler = !isVisible();
        }
    }
};

TEST(FormTest, PostedMessageArrivesLaterNotAtOnce)
{
    RecordingForm form;
    form.PostMessage(WM_TEST);
    EXPECT_TRUE(form.Received.empty());
    forms::TApplication::ProcessMessages();
    EXPECT_EQ(form.Received, std::vector<UINT>{WM_TEST});
}

// A loop that lets messages through after every small step: what was
// posted arrives at the very next call, and a timer still fires while the
// loop runs.
TEST(FormTest, ATightLoopLettingMessagesThroughGetsPostedMessagesAndTimers)
{
    RecordingForm form;
    bool timerFired = false;
    QTimer::singleShot(5, &form, [&] { timerFired = true; });
    QElapsedTimer loop;
    loop.start();
    std::size_t posted = 0;
    while (!timerFired && loop.elapsed() < 5000) {
        form.PostMessage(WM_TEST);
        ++posted;
        forms::TApplication::ProcessMessages();
        ASSERT_EQ(form.Received.size(), posted);
    }
    EXPECT_TRUE(timerFired);
}

TEST(FormTest, ModalResultSetInAHandlerClosesAfterTheHandler)
{
    RecordingForm form;
    form.CloseWith = forms::mrOk;
    QTimer::singleShot(0, &form, [&] { form.PostMessage(WM_TEST); });
    EXPECT_EQ(form.ShowModal(), forms::mrOk);
    EXPECT_FALSE(form.ClosedDuringHandler);
    EXPECT_FALSE(form.isVisible());
}

TEST(FormTest, CloseBoxEndsAModalFormWithCancel)
{
    RecordingForm form;
    QTimer::singleShot(0, &form, [&] { form.close(); });
    EXPECT_EQ(form.ShowModal(), forms::mrCancel);
}

TEST(FormTest, AFormThatIsNotModalClosesWithItsCloseBox)
{
    RecordingForm form;
    form.show();
    EXPECT_TRUE(form.close());
    EXPECT_FALSE(form.isVisible());
}

TEST(FormTest, EscapeCancelsAModalFormButLeavesAFormThatIsNotModalOpen)
{
    RecordingForm modal;
    QTimer::singleShot(0, &modal, [&] { QTest::keyClick(&modal, Qt::Key_Escape); });
    EXPECT_EQ(modal.ShowModal(), forms::mrCancel);

    RecordingForm main;
    main.show();
    QTest::keyClick(&main, Qt::Key_Escape);
    EXPECT_TRUE(main.isVisible());
}

TEST(FormTest, FixedFrameKeepsTheSizeAndHasNoMinimizeOrMaximize)
{
    RecordingForm form;
    EXPECT_EQ(form.minimumSize(), QSize(200, 100));
    EXPECT_EQ(form.maximumSize(), QSize(200, 100));
    EXPECT_FALSE(form.windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(form.windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(form.windowFlags() & Qt::WindowCloseButtonHint);
}

TEST(FormTest, ExceptionFromAControlHandlerIsReportedAndTheLoopGoesOn)
{
    RecordingForm form;
    QString shown;
    testsupport::WhenMessageBox(&shown);
    // The report runs inside the click; afterwards the form still works.
    QTimer::singleShot(0, &form, [&] { form.Button->click(); });
    QTimer::singleShot(200, &form, [&] { form.PostMessage(WM_TEST); });
    QTimer::singleShot(400, &form, [&] { form.SetModalResult(forms::mrOk); });
    form.ShowModal();
    EXPECT_EQ(shown, "boom from a handler");
    EXPECT_EQ(form.Received, std::vector<UINT>{WM_TEST});
}

TEST(FormTest, ExceptionFromAMessageHandlerIsReported)
{
    RecordingForm form;
    form.Throw = true;
    QString shown;
    testsupport::WhenMessageBox(&shown);
    form.PostMessage(WM_TEST);
    QTimer::singleShot(300, &form, [&] { form.SetModalResult(forms::mrCancel); });
    EXPECT_EQ(form.ShowModal(), forms::mrCancel);
    EXPECT_EQ(shown, "boom from a message");
}

} // namespace
