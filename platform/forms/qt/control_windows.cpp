// The controls' widgets: each kind built from its description, its events
// passed to the shared code that runs the handlers.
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
        // Enter does not press a button that lacks the focus.
        auto* button = new QPushButton(Text(definition.Caption), parent);
        button->setAutoDefault(false);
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

} // namespace

namespace backend {

TNativeControl& NewControl(TNativeForm& form, const TControlDef& definition)
{
    auto native = std::make_unique<TNativeControl>();
    native->Widget = NewWidget(definition, form.Window.get());
    native->Widget->setObjectName(qt::Text(definition.Name));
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
        break;
    }
    case TControlKind::Button: {
        auto& button = static_cast<TButton&>(control);
        QObject::connect(As<QPushButton>(button), &QPushButton::clicked, As<QPushButton>(button),
                         [&button] { backend::ButtonClicked(button); });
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

} // namespace backend

} // namespace forms
