#include "platform/forms/form.h"

#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>

#include "platform/forms/native.h"
#include "platform/shell.h"

namespace forms {

namespace {

// A message posted to a form, carried through the toolkit's event queue.
class TMessageEvent : public QEvent {
public:
    static QEvent::Type Kind()
    {
        static const auto kind = static_cast<QEvent::Type>(QEvent::registerEventType());
        return kind;
    }
    explicit TMessageEvent(const TMessage& message) : QEvent(Kind()), Message(message) {}
    TMessage Message;
};

std::vector<std::u16string> LocalPaths(const QMimeData* data)
{
    std::vector<std::u16string> paths;
    for (const QUrl& url : data->urls())
        if (url.isLocalFile())
            paths.push_back(url.toLocalFile().toStdU16String());
    return paths;
}

} // namespace

TForm::TForm(QWidget* owner) : QDialog(owner) {}

int TForm::ShowModal()
{
    modalResult_ = mrNone;
    modal_ = true;
    const int result = exec();
    modal_ = false;
    return modalResult_ != mrNone ? modalResult_ : result;
}

void TForm::SetModalResult(int result)
{
    modalResult_ = result;
    CloseIfModalResult();
}

void TForm::CloseIfModalResult()
{
    if (modal_ && modalResult_ != mrNone && dispatchDepth_ == 0)
        done(modalResult_);
}

HWND TForm::Handle() { return WindowHandle(this); }

void TForm::PostMessage(UINT msg, WPARAM wParam, LPARAM lParam)
{
    QCoreApplication::postEvent(this, new TMessageEvent(TMessage{msg, wParam, lParam, 0}));
}

void TForm::WndProc(TMessage&) {}

void TForm::Dispatch(TMessage& message)
{
    ++dispatchDepth_;
    Guarded([&] { WndProc(message); });
    --dispatchDepth_;
    CloseIfModalResult();
}

void TForm::UseFixedDialogFrame()
{
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setFixedSize(size());
}

bool TForm::event(QEvent* event)
{
    if (event->type() == TMessageEvent::Kind()) {
        Dispatch(static_cast<TMessageEvent*>(event)->Message);
        return true;
    }
    return QDialog::event(event);
}

void TForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous())
        Guarded([&] { FormShow(); });
}

void TForm::dragEnterEvent(QDragEnterEvent* event)
{
    if (event->mimeData()->hasUrls() && !LocalPaths(event->mimeData()).empty())
        event->acceptProposedAction();
}

void TForm::dropEvent(QDropEvent* event)
{
    const std::vector<std::u16string> paths = LocalPaths(event->mimeData());
    if (paths.empty())
        return;
    event->acceptProposedAction();
    TMessage message{WM_DROPFILES, reinterpret_cast<WPARAM>(NewDropHandle(paths)), 0, 0};
    Dispatch(message);
}

bool TForm::nativeEvent(const QByteArray& eventType, void* message, qintptr* result)
{
    TMessage translated;
    if (!TranslateNativeMessage(eventType, message, translated))
        return QDialog::nativeEvent(eventType, message, result);
    Dispatch(translated);
    *result = translated.Result;
    return true;
}

// Escape ends a modal form with the Cancel result; a form that is not
// modal (the main window) stays open, as only its close box ends it.
void TForm::reject()
{
    if (modal_)
        SetModalResult(mrCancel);
}

// A modal form's close box goes through reject() to its Cancel result; a
// form that is not modal simply closes (the main form ends the program).
void TForm::closeEvent(QCloseEvent* event)
{
    if (modal_)
        QDialog::closeEvent(event);
    else
        event->accept();
}

} // namespace forms
