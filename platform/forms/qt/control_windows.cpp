// The controls' widgets: each kind built from its description, its events
// passed to the shared code that runs the handlers.
#include <utility>

#include <QCheckBox>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>

#include "platform/forms/backend.h"
#include "platform/forms/qt/item_height.h"
#include "platform/forms/qt/native.h"
#include "platform/shell.h"

namespace forms {

namespace {

using qt::Text;

template <typename Widget>
Widget* As(const TControl& control)
{
    return static_cast<Widget*>(control.Native().Widget);
}

QWidget* NewWidget(const TControlDef& definition, QWidget* parent)
{
    switch (definition.Kind) {
    case TControlKind::Label: {
        // Text is shown as it is, never read as markup, and clipped.
        auto* label = new QLabel(Text(definition.Caption), parent);
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(false);
        return label;
    }
    case TControlKind::ListBox: {
        auto* list = new QListWidget(parent);
        list->setSelectionMode(QAbstractItemView::SingleSelection);
        list->setUniformItemSizes(true);
        if (definition.ItemHeight > 0)
            qt::SetItemHeight(list, definition.ItemHeight);
        return list;
    }
    case TControlKind::CheckBox:
        return new QCheckBox(Text(definition.Caption), parent);
    case TControlKind::Button: {
        // Enter presses the focused button (see TButtonKeys), else the
        // form's default button if it has one; never another one.
        auto* button = new QPushButton(Text(definition.Caption), parent);
        button->setAutoDefault(false);
        button->setDefault(definition.Default);
        return button;
    }
    case TControlKind::Edit:
        return new QLineEdit(Text(definition.Caption), parent);
    case TControlKind::StatusBar: {
        auto* bar = new QStatusBar(parent);
        bar->setSizeGripEnabled(false);
        return bar;
    }
    case TControlKind::ProgressBar: {
        auto* bar = new QProgressBar(parent);
        bar->setRange(0, definition.Max);
        bar->setValue(0);
        bar->setTextVisible(false);
        return bar;
    }
    case TControlKind::Bevel: {
        auto* frame = new QFrame(parent);
        frame->setFrameShape(QFrame::Box);
        frame->setFrameShadow(QFrame::Sunken);
        return frame;
    }
    }
    return nullptr;
}

// Typed characters reach the edit's OnKeyPress before the edit sees them;
// a keystroke whose character the handler discards does not reach it.
class TKeyPressFilter final : public QObject {
public:
    TKeyPressFilter(TEdit& edit, QObject* parent) : QObject(parent), edit_(edit) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress || !edit_.OnKeyPress)
            return QObject::eventFilter(watched, event);
        for (const QChar typed : static_cast<QKeyEvent*>(event)->text()) {
            char16_t key = typed.unicode();
            if (!backend::CharacterTyped(edit_, key))
                return true;
        }
        return false;
    }

private:
    TEdit& edit_;
};

// The virtual-key code of a Qt key; 0 for a key the forms do not report.
WORD VirtualKey(int key)
{
    static const std::pair<int, WORD> Keys[] = {
        {Qt::Key_Return, VK_RETURN}, {Qt::Key_Enter, VK_RETURN}, {Qt::Key_Escape, VK_ESCAPE},
        {Qt::Key_Space, VK_SPACE},   {Qt::Key_Tab, VK_TAB},      {Qt::Key_Backspace, VK_BACK},
        {Qt::Key_Delete, VK_DELETE}, {Qt::Key_Up, VK_UP},        {Qt::Key_Down, VK_DOWN},
        {Qt::Key_Left, VK_LEFT},     {Qt::Key_Right, VK_RIGHT},  {Qt::Key_Home, VK_HOME},
        {Qt::Key_End, VK_END},       {Qt::Key_PageUp, VK_PRIOR}, {Qt::Key_PageDown, VK_NEXT},
    };
    for (const auto& [qtKey, virtualKey] : Keys)
        if (qtKey == key)
            return virtualKey;
    return 0;
}

// A key pressed in a list box reaches its OnKeyDown before the list; a key
// the handler sets to 0 does not reach the list.
class TKeyDownFilter final : public QObject {
public:
    TKeyDownFilter(TListBox& list, QObject* parent) : QObject(parent), list_(list) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return QObject::eventFilter(watched, event);
        WORD key = VirtualKey(static_cast<QKeyEvent*>(event)->key());
        return key != 0 && !backend::KeyDown(list_, key);
    }

private:
    TListBox& list_;
};

// Enter on a button that has the focus presses it, as Space does.
class TButtonKeys final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return QObject::eventFilter(watched, event);
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key != Qt::Key_Return && key != Qt::Key_Enter)
            return false;
        static_cast<QPushButton*>(watched)->click();
        return true;
    }
};

} // namespace

namespace backend {

TNativeControl& NewControl(TNativeForm& form, const TControlDef& definition)
{
    auto native = std::make_unique<TNativeControl>();
    native->Widget = NewWidget(definition, form.Window.get());
    native->Widget->setObjectName(qt::Text(definition.Name));
    if (!definition.AccessibleName.empty())
        native->Widget->setAccessibleName(qt::Text(definition.AccessibleName));
    const TBounds& b = definition.Bounds;
    native->Widget->setGeometry(b.Left, b.Top, b.Width, b.Height);
    form.Controls.push_back(std::move(native));
    return *form.Controls.back();
}

void Connect(TControl& control)
{
    switch (control.Kind()) {
    case TControlKind::ListBox: {
        auto& list = static_cast<TListBox&>(control);
        QObject::connect(As<QListWidget>(list), &QListWidget::itemDoubleClicked, As<QListWidget>(list),
                         [&list] { backend::RowDoubleClicked(list); });
        As<QListWidget>(list)->installEventFilter(new TKeyDownFilter(list, As<QListWidget>(list)));
        break;
    }
    case TControlKind::Button: {
        auto& button = static_cast<TButton&>(control);
        QObject::connect(As<QPushButton>(button), &QPushButton::clicked, As<QPushButton>(button),
                         [&button] { backend::ButtonClicked(button); });
        As<QPushButton>(button)->installEventFilter(new TButtonKeys(As<QPushButton>(button)));
        break;
    }
    case TControlKind::Edit: {
        auto* edit = As<QLineEdit>(control);
        edit->installEventFilter(new TKeyPressFilter(static_cast<TEdit&>(control), edit));
        break;
    }
    default:
        break;
    }
}

// A label's buddy is named by it; the toolkit would also move the focus
// to it by the label's accelerator, but the labels that name controls have
// none.
void SetLabel(TLabel& label, TControl& control)
{
    As<QLabel>(label)->setBuddy(control.Native().Widget);
}

} // namespace backend

} // namespace forms
