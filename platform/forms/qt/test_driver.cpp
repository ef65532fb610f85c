// The test driver over Qt: input through QTest and the widgets' own
// operations, reads from the widgets, modal windows found as the active
// modal widget.
#include "platform/forms/test_driver.h"

#include <memory>
#include <set>
#include <string>
#include <thread>
#include <utility>

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QMimeData>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QStyle>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include "platform/forms/qt/native.h"
#include "platform/forms/test_wait.h"

namespace forms::testdriver {

namespace {

QWidget* WidgetOf(const TControl& control) { return control.Native().Widget; }

template <typename Widget>
Widget* As(const TControl& control)
{
    return qobject_cast<Widget*>(WidgetOf(control));
}

std::u16string U16(const QString& text) { return text.toStdU16String(); }

TBounds Bounds(const QRect& rect) { return {rect.x(), rect.y(), rect.width(), rect.height()}; }

// Where a key goes: the control of the form that has (or last had) the
// focus, else the form itself.
QWidget* KeyTarget(const TForm& form)
{
    QWidget* window = &qt::WindowOf(form);
    QWidget* focused = window->focusWidget();
    return focused ? focused : window;
}

// A wait for a modal widget: what it wants, what it does then, and what it
// is for, in words.
struct TWatcher {
    std::function<bool(QWidget*)> Wanted;
    std::function<void(QWidget*)> Action;
    std::string What;
    int TimeoutMs;
    QElapsedTimer Clock;
    bool Ended = false;
    ~TWatcher();
};

// The waits that have neither acted nor given up.
std::set<TWatcher*>& Pending()
{
    static std::set<TWatcher*> pending;
    return pending;
}

TWatcher::~TWatcher() { Pending().erase(this); }

std::string Utf8(const QString& text) { return text.toStdString(); }

std::string Label(QWidget* modal)
{
    if (const TForm* form = qt::FormOf(modal))
        return "the modal form " + Utf8(qt::Text(form->Definition().Name)) + " \"" + Utf8(modal->windowTitle()) + "\"";
    if (auto* box = qobject_cast<QMessageBox*>(modal))
        return "the message box \"" + Utf8(box->text()) + "\"";
    return std::string("the modal window ") + modal->metaObject()->className() + " \"" + Utf8(modal->windowTitle()) +
           "\"";
}

// The guard's look at the innermost modal widget (see test_wait.h).
void GuardTick()
{
    QWidget* modal = QApplication::activeModalWidget();
    if (modal && !modal->isVisible())
        modal = nullptr;
    bool answered = false;
    for (const TWatcher* watcher : Pending())
        answered = answered || (modal && watcher->Wanted(modal));
    if (!guard::LeftWaiting(modal, answered, [modal] { return Label(modal); }))
        return;
    if (auto* dialog = qobject_cast<QDialog*>(modal))
        dialog->reject();
    else
        modal->close();
}

// Started with the first wait or input; lives as long as the application.
void GuardModalWindows()
{
    static QPointer<QTimer> timer;
    if (timer || !qApp)
        return;
    timer = new QTimer(qApp);
    QObject::connect(timer, &QTimer::timeout, &GuardTick);
    timer->start(50);
}

// The test acts through the driver: its modal windows are attended.
void Acting()
{
    GuardModalWindows();
    guard::NoteActivity();
}

// Polls every 5 ms for a modal widget `wanted` accepts, then acts on it.
void Watch(std::function<bool(QWidget*)> wanted, std::function<void(QWidget*)> action, std::string what,
           int timeoutMs)
{
    Acting();
    auto watcher = std::make_shared<TWatcher>(TWatcher{std::move(wanted), std::move(action), std::move(what),
                                                       timeoutMs, {}});
    watcher->Clock.start();
    Pending().insert(watcher.get());
    auto poll = std::make_shared<std::function<void()>>();
    *poll = [watcher, weak = std::weak_ptr<std::function<void()>>(poll)] {
        if (watcher->Ended)
            return;
        QWidget* modal = QApplication::activeModalWidget();
        if (modal && modal->isVisible() && watcher->Wanted(modal)) {
            Pending().erase(watcher.get());
            guard::NoteActivity();
            watcher->Action(modal);
            return;
        }
        if (watcher->Clock.elapsed() > watcher->TimeoutMs) {
            Pending().erase(watcher.get());
            guard::NoteGaveUp(watcher->What, watcher->TimeoutMs);
            return;
        }
        if (auto again = weak.lock())
            QTimer::singleShot(5, [again] { (*again)(); });
    };
    QTimer::singleShot(0, [poll] { (*poll)(); });
}

} // namespace

// ---- Input -----------------------------------------------------------------

void Click(TControl& control)
{
    Acting();
    if (auto* button = As<QAbstractButton>(control))
        button->click();
}

void DoubleClickRow(TListBox& list, int row)
{
    Acting();
    auto* widget = As<QListWidget>(list);
    QListWidgetItem* item = widget->item(row);
    if (!widget->isVisible()) {
        // Off the screen there is nothing to click at: select and report
        // the double-click as the list would.
        if (item) {
            widget->setCurrentItem(item);
            emit widget->itemDoubleClicked(item);
        }
        return;
    }
    const int height = ItemHeight(list);
    const QPoint at = item ? widget->visualItemRect(item).center() : QPoint(10, row * height + height / 2);
    QTest::mouseClick(widget->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(widget->viewport(), Qt::LeftButton, {}, at);
}

void Type(TEdit& edit, char16_t character)
{
    Acting();
    auto* widget = As<QLineEdit>(edit);
    widget->setFocus();
    QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(QChar(character)), Qt::NoModifier);
}

void Press(TForm& form, TKey key)
{
    Acting();
    static const std::pair<TKey, Qt::Key> Keys[] = {
        {TKey::Tab, Qt::Key_Tab},     {TKey::Escape, Qt::Key_Escape}, {TKey::Enter, Qt::Key_Return},
        {TKey::Backspace, Qt::Key_Backspace}, {TKey::Space, Qt::Key_Space}, {TKey::Up, Qt::Key_Up},
        {TKey::Down, Qt::Key_Down},
    };
    for (const auto& [ours, qtKey] : Keys)
        if (ours == key)
            QTest::keyClick(KeyTarget(form), qtKey);
}

namespace {

// The URI a file manager drops for a path: "file://" and the path's host
// bytes percent-encoded, whether or not they are UTF-8.
QByteArray FileUri(const std::u16string& path)
{
    if (!path.starts_with(u'/'))
        return QUrl::fromLocalFile(QString::fromStdU16String(path)).toEncoded();
    const std::string bytes = platform::ToUtf8(path);
    const QByteArray hostPath(bytes.data(), static_cast<qsizetype>(bytes.size()));
    return "file://" + hostPath.toPercentEncoding("/");
}

} // namespace

bool Drop(TForm& form, const std::vector<std::u16string>& paths)
{
    // The list as a file manager gives it: text/uri-list, one URI a line.
    QByteArray uriList;
    for (const auto& path : paths)
        uriList += FileUri(path) + "\r\n";
    return DropUriList(form, uriList.toStdString());
}

bool DropUriList(TForm& form, const std::string& uriList)
{
    Acting();
    QWidget& window = qt::WindowOf(form);
    if (!window.acceptDrops())
        return false;
    QMimeData data;
    data.setData("text/uri-list", QByteArray(uriList.data(), static_cast<qsizetype>(uriList.size())));
    const QPoint at = window.rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&window, &enter);
    if (!enter.isAccepted())
        return false;
    QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&window, &drop);
    return drop.isAccepted();
}

void CloseBox(TForm& form)
{
    Acting();
    qt::WindowOf(form).close();
}

void Activate(TForm& form)
{
    Acting();
    QWidget& window = qt::WindowOf(form);
    window.activateWindow();
    WaitUntil([&window] { return window.isActiveWindow(); }, 2000);
}

// ---- Reads -----------------------------------------------------------------

TBounds Geometry(const TControl& control) { return Bounds(WidgetOf(control)->geometry()); }
int ClientWidth(const TForm& form) { return qt::WindowOf(form).width(); }
int ClientHeight(const TForm& form) { return qt::WindowOf(form).height(); }
std::u16string Caption(const TForm& form) { return U16(qt::WindowOf(form).windowTitle()); }

std::u16string Caption(const TControl& control)
{
    Acting();
    if (auto* label = As<QLabel>(control))
        return U16(label->text());
    if (auto* button = As<QAbstractButton>(control))
        return U16(button->text());
    if (auto* edit = As<QLineEdit>(control))
        return U16(edit->text());
    if (auto* bar = As<QStatusBar>(control))
        return U16(bar->currentMessage());
    return {};
}

// A push button's own width is the style's least one; what its caption
// needs is the text and the margins around it.
int CaptionExtent(const TControl& control)
{
    auto* button = As<QPushButton>(control);
    if (!button)
        return control.Kind() == TControlKind::Label || control.Kind() == TControlKind::CheckBox
                   ? WidgetOf(control)->sizeHint().width()
                   : 0;
    QString shown = button->text();
    shown.remove(QLatin1Char('&'));
    const QStyle* style = button->style();
    return button->fontMetrics().horizontalAdvance(shown) +
           2 * (style->pixelMetric(QStyle::PM_ButtonMargin, nullptr, button) +
                style->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, button));
}

bool IsVisible(const TForm& form) { return qt::WindowOf(form).isVisible(); }

// The window rendered as the toolkit draws it on the screen, at the
// screen's scale.
TPicture Picture(const TForm& form)
{
    const QImage image = qt::WindowOf(form).grab().toImage().convertToFormat(QImage::Format_RGB32);
    TPicture picture{image.width(), image.height(), {}};
    picture.Pixels.reserve(static_cast<std::size_t>(image.width()) * image.height());
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            picture.Pixels.push_back(image.pixel(x, y) & 0xFFFFFF);
    return picture;
}

// The height a row is drawn with: of the first row, or the one a row
// would get.
int ItemHeight(const TListBox& list)
{
    const auto* widget = As<QListWidget>(list);
    if (widget->count() > 0)
        return widget->visualItemRect(widget->item(0)).height();
    QStyleOptionViewItem option;
    option.initFrom(widget);
    return widget->itemDelegate()->sizeHint(option, QModelIndex()).height();
}

int Maximum(const TProgressBar& bar) { return As<QProgressBar>(bar)->maximum(); }

// Qt keeps the size in points; at 96 dpi 9 point is a character height of
// 12 pixels.
TFontInfo Font(const TForm& form)
{
    const QFont font = qt::WindowOf(form).font();
    return {U16(font.family()), -(font.pointSize() * 96 + 36) / 72};
}

// The focus chain from the form on, as Tab follows it: the controls that
// take the focus by Tab and are enabled.
std::vector<std::u16string> TabSequence(TForm& form)
{
    QWidget* window = &qt::WindowOf(form);
    std::vector<std::u16string> names;
    for (QWidget* widget = window->nextInFocusChain(); widget != window; widget = widget->nextInFocusChain())
        if (widget->parentWidget() == window && (widget->focusPolicy() & Qt::TabFocus) && widget->isEnabled())
            names.push_back(U16(widget->objectName()));
    return names;
}

// The widgets from the top of the stack down.
std::vector<std::u16string> WindowOrder(const TForm& form)
{
    const QObjectList& children = qt::WindowOf(form).children();
    std::vector<std::u16string> names;
    for (auto child = children.rbegin(); child != children.rend(); ++child)
        if (auto* widget = qobject_cast<QWidget*>(*child); widget && !widget->isWindow())
            names.push_back(U16(widget->objectName()));
    return names;
}

std::u16string AccessibleName(const TControl& control)
{
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(WidgetOf(control));
    return accessible ? U16(accessible->text(QAccessible::Name)) : std::u16string();
}

std::u16string Focused(const TForm& form)
{
    Acting();
    QWidget* focused = qt::WindowOf(form).focusWidget();
    return focused ? U16(focused->objectName()) : std::u16string();
}

// The window manager draws the frame from these hints; its system menu
// holds what they allow.
TFrameInfo Frame(const TForm& form)
{
    const QWidget& window = qt::WindowOf(form);
    const Qt::WindowFlags flags = window.windowFlags();
    TFrameInfo frame;
    frame.Resizable = window.minimumSize() != window.maximumSize();
    frame.MinimizeBox = flags.testFlag(Qt::WindowMinimizeButtonHint);
    frame.MaximizeBox = flags.testFlag(Qt::WindowMaximizeButtonHint);
    frame.CloseBox = flags.testFlag(Qt::WindowCloseButtonHint);
    if (!flags.testFlag(Qt::WindowSystemMenuHint))
        return frame;
    frame.SystemMenu.push_back(u"Move");
    if (frame.Resizable)
        frame.SystemMenu.push_back(u"Size");
    if (frame.MinimizeBox)
        frame.SystemMenu.push_back(u"Minimize");
    if (frame.MaximizeBox)
        frame.SystemMenu.push_back(u"Maximize");
    if (frame.CloseBox)
        frame.SystemMenu.push_back(u"Close");
    return frame;
}

TBounds ScreenGeometry(const TForm& form) { return Bounds(qt::WindowOf(form).geometry()); }
TBounds ScreenArea() { return Bounds(QGuiApplication::primaryScreen()->availableGeometry()); }

// ---- Time and modal windows --------------------------------------------------

bool WaitUntil(const std::function<bool()>& done, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        Acting();
        if (clock.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

void EndWaits()
{
    for (TWatcher* watcher : std::exchange(Pending(), {}))
        watcher->Ended = true;
}

void WhenModal(std::function<void(TForm&)> action, const TForm* except, int timeoutMs)
{
    Watch([except](QWidget* modal) { return qt::FormOf(modal) && qt::FormOf(modal) != except; },
          [action = std::move(action)](QWidget* modal) { action(*qt::FormOf(modal)); }, "a modal form", timeoutMs);
}

void WhenMessageBox(std::u16string* text, int timeoutMs)
{
    Watch([](QWidget* modal) { return qobject_cast<QMessageBox*>(modal) != nullptr; },
          [text](QWidget* modal) {
              auto* box = static_cast<QMessageBox*>(modal);
              *text = U16(box->text());
              box->accept();
          },
          "a message box", timeoutMs);
}

namespace {

// Gives the folder dialog `answer`'s folder, or cancels it on an empty
// one; asks again while the dialog stays open.
void AnswerFolderDialog(QFileDialog* dialog, const std::function<std::u16string(const TFolderDialog&)>& answer)
{
    for (int round = 0; round < 10 && dialog->isVisible(); ++round) {
        const TFolderDialog shown{U16(dialog->windowTitle()), U16(dialog->directory().absolutePath())};
        const std::u16string pick = answer(shown);
        if (pick.empty()) {
            dialog->reject();
            return;
        }
        if (pick != shown.Selected) {
            const QFileInfo picked(QString::fromStdU16String(pick));
            dialog->setDirectory(picked.absolutePath());
            dialog->selectFile(picked.fileName());
        }
        static_cast<QDialog*>(dialog)->accept();
    }
    if (dialog->isVisible())
        dialog->reject();
}

} // namespace

void WhenFolderDialog(std::function<std::u16string(const TFolderDialog&)> answer, int timeoutMs)
{
    Watch([](QWidget* modal) { return qobject_cast<QFileDialog*>(modal) != nullptr; },
          [answer = std::move(answer)](QWidget* modal) {
              AnswerFolderDialog(static_cast<QFileDialog*>(modal), answer);
          },
          "the folder dialog", timeoutMs);
}

} // namespace forms::testdriver
