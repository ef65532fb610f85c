// A window built from a form definition: a fixed dialog frame, modal
// results, private messages posted to itself, and the shell's file drop
// delivered as a WM_DROPFILES message.
#pragma once

#include <QDialog>

#include "platform/forms/application.h"
#include "platform/forms/message.h"

namespace forms {

constexpr int mrNone = 0;
constexpr int mrOk = 1;
constexpr int mrCancel = 2;

class TForm : public QDialog {
public:
    explicit TForm(QWidget* owner = nullptr);

    // Shows the form modally; returns the modal result that closed it.
    int ShowModal();
    int ModalResult() const { return modalResult_; }
    // A non-zero result closes a modal form once the handler running now
    // has returned, as the modal loop checks it between messages.
    void SetModalResult(int result);

    // The window's system handle.
    HWND Handle();

    // Queues a message to this form; WndProc receives it later.
    void PostMessage(UINT msg, WPARAM wParam = 0, LPARAM lParam = 0);

protected:
    // Messages: those posted with PostMessage and WM_DROPFILES.
    virtual void WndProc(TMessage& message);
    virtual void FormShow() {}

    // The frame every window here has: fixed size, the system menu and
    // the close box only.
    void UseFixedDialogFrame();

    // Connects a control's signal to a handler taking the sender; an
    // exception from the handler gets the default report.
    template <typename Sender, typename Signal, typename Form>
    void OnEvent(Sender* sender, Signal signal, void (Form::*handler)(QObject*))
    {
        auto* form = static_cast<Form*>(this);
        QObject::connect(sender, signal, this,
                         [form, handler, sender] { Guarded([&] { (form->*handler)(sender); }); });
    }

    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool nativeEvent(const QByteArray& eventType, void* message, qintptr* result) override;
    void reject() override;
    void closeEvent(QCloseEvent* event) override;

private:
    void Dispatch(TMessage& message);
    void CloseIfModalResult();

    int modalResult_ = mrNone;
    int dispatchDepth_ = 0;
    bool modal_ = false;
};

} // namespace forms
