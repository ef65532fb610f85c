// The window of a form over a Qt dialog: the fixed dialog frame, posted
// messages and drops passed to the form, Escape and the close box turned
// into its modal result.
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>

#include "platform/forms/qt/accessibility.h"
#include "platform/forms/qt/desktop_location.h"
#include "platform/forms/qt/native.h"
#include "platform/shell.h"

namespace forms::qt {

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

// A local file's path with the host's own bytes. A file manager
// percent-encodes the bytes of a name, which need not be UTF-8; decoding
// them as text (toLocalFile) would put U+FFFD in place of such bytes and
// so name another file. A host name gives the network path "//host/path",
// as toLocalFile does.
std::u16string LocalPath(const QUrl& url)
{
    QByteArray bytes = QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1());
    const QString host = url.host();
    if (!host.isEmpty() && host.compare(u"localhost", Qt::CaseInsensitive) != 0)
        bytes.prepend("//" + host.toUtf8());
    return platform::FromUtf8(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
}

// A location the desktop handed over (smb://, sftp://, …): shown as the
// user dropped it, listed through the local path GIO gives it.
platform::TDroppedItem LocationItem(const QUrl& url)
{
    const QByteArray uri = url.toEncoded();
    const TLocationPath local = LocalPathOfLocation(uri.toStdString());
    const platform::TDropLocation from{platform::FromUtf8(uri.toStdString()), platform::FromUtf8(local.NoPathReason)};
    return {platform::FromUtf8(local.Path), from};
}

bool IsLocation(const QUrl& url) { return !url.isLocalFile() && url.isValid() && !url.scheme().isEmpty(); }

// Local files as their paths; other URIs as locations.
std::vector<platform::TDroppedItem> DroppedItems(const QMimeData* data)
{
    std::vector<platform::TDroppedItem> items;
    for (const QUrl& url : data->urls()) {
        if (url.isLocalFile())
            items.push_back({LocalPath(url), {}});
        else if (IsLocation(url))
            items.push_back(LocationItem(url));
    }
    return items;
}

// Whether a drag carries anything a drop would take; GIO is not asked
// while the pointer merely passes.
bool CarriesItems(const QMimeData* data)
{
    for (const QUrl& url : data->urls())
        if (url.isLocalFile() || IsLocation(url))
            return true;
    return false;
}

// Qt sizes fonts in points: a character height of -12 pixels at 96 dpi is
// 9 point.
QFont FormFont(const TFormDef& definition)
{
    QFont font(Text(definition.FontName));
    const int pixels = definition.FontHeight < 0 ? -definition.FontHeight : definition.FontHeight;
    font.setPointSize(pixels * 72 / 96);
    return font;
}

} // namespace

// The fixed dialog frame: the system menu and the close box only. Qt draws
// every window through a back buffer and centres a dialog on its owner, or
// on the screen when it has none, so a description's DoubleBuffered and
// Position need nothing more here.
TFormWindow::TFormWindow(TForm& form, QWidget* owner)
    : QDialog(owner), form_(form), definition_(form.Definition())
{
    ShowFormsToScreenReaders();
    const TFormDef& definition = form.Definition();
    setObjectName(Text(definition.Name));
    resize(definition.ClientWidth, definition.ClientHeight);
    setFont(FormFont(definition));
    setWindowTitle(Text(definition.Caption));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    setFixedSize(definition.ClientWidth, definition.ClientHeight);
}

void TFormWindow::Post(const TMessage& message)
{
    QCoreApplication::postEvent(this, new TMessageEvent(message));
}

bool TFormWindow::event(QEvent* event)
{
    if (event->type() == TMessageEvent::Kind()) {
        form_.Dispatch(static_cast<TMessageEvent*>(event)->Message);
        return true;
    }
    return QDialog::event(event);
}

void TFormWindow::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous())
        form_.DispatchShow();
}

void TFormWindow::dragEnterEvent(QDragEnterEvent* event)
{
    if (event->mimeData()->hasUrls() && CarriesItems(event->mimeData()))
        event->acceptProposedAction();
}

void TFormWindow::dropEvent(QDropEvent* event)
{
    const std::vector<platform::TDroppedItem> items = DroppedItems(event->mimeData());
    if (items.empty())
        return;
    event->acceptProposedAction();
    TMessage message{WM_DROPFILES, reinterpret_cast<WPARAM>(platform::NewDropBlock(items)), 0, 0};
    form_.Dispatch(message);
}

// Escape ends a modal form with the Cancel result; a form that is not
// modal (the main window) stays open, as only its close box ends it.
void TFormWindow::reject()
{
    if (form_.IsModal())
        form_.SetModalResult(mrCancel);
}

// A modal form's close box goes through reject() to its Cancel result; a
// form that is not modal simply closes (the main form ends the program).
void TFormWindow::closeEvent(QCloseEvent* event)
{
    if (form_.IsModal())
        QDialog::closeEvent(event);
    else
        event->accept();
}

TForm* FormOf(QWidget* widget)
{
    auto* window = dynamic_cast<TFormWindow*>(widget);
    return window ? &window->Form() : nullptr;
}

} // namespace forms::qt
