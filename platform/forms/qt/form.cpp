// A form's life over Qt: its window made and destroyed, the Tab order of
// its widgets, shown, posted to, run modally through exec(), and taking the
// shell's drops.
#include "platform/forms/backend.h"
#include "platform/forms/qt/native.h"
#include "platform/shell.h"

namespace forms {

TNativeForm::TNativeForm(TForm& form, TForm* owner)
    : Window(std::make_unique<qt::TFormWindow>(form, owner ? &qt::WindowOf(*owner) : nullptr))
{
}

namespace backend {

TNativeForm* NewForm(TForm& form) { return new TNativeForm(form, form.Owner()); }

void DestroyForm(TNativeForm* form) { delete form; }

// The focus chain is a ring through the window; Qt takes a control as
// already placed when the one before it, wrapping round the window, is the
// one asked for. While the window counts as a stop, the ring starts at the
// window, so the chain starts at the first control Tab reaches, which
// takes the focus first. Controls without a Tab position take the focus by
// a click only; those that never take it (labels, bevels, bars) stay out
// of the chain. The widgets are stacked as the order says, the first on
// top, as Windows stacks the windows: a label in front of its bevel.
void SetTabOrder(TForm& form, const std::vector<TControl*>& order)
{
    QWidget& window = qt::WindowOf(form);
    std::vector<QWidget*> chain;
    for (const TControl* control : order)
        if (control->Native().Widget->focusPolicy() != Qt::NoFocus)
            chain.push_back(control->Native().Widget);
    const Qt::FocusPolicy windowPolicy = window.focusPolicy();
    window.setFocusPolicy(Qt::TabFocus);
    for (std::size_t i = 1; i < chain.size(); ++i)
        QWidget::setTabOrder(chain[i - 1], chain[i]);
    window.setFocusPolicy(windowPolicy);
    for (auto control = order.rbegin(); control != order.rend(); ++control) {
        QWidget* widget = (*control)->Native().Widget;
        widget->raise();
        if ((*control)->Definition().TabOrder < 0)
            widget->setFocusPolicy(static_cast<Qt::FocusPolicy>(widget->focusPolicy() & ~Qt::TabFocus));
    }
}

void Show(TForm& form) { qt::WindowOf(form).show(); }

bool Visible(const TForm& form) { return qt::WindowOf(form).isVisible(); }

void SetCaption(TForm& form, const std::u16string& caption) { qt::WindowOf(form).setWindowTitle(qt::Text(caption)); }

HWND Handle(const TForm& form) { return qt::HandleOf(&qt::WindowOf(form)); }

void PostMessage(TForm& form, const TMessage& message) { qt::WindowOf(form).Post(message); }

int RunModal(TForm& form) { return qt::WindowOf(form).exec(); }

void EndModal(TForm& form, int result) { qt::WindowOf(form).done(result); }

} // namespace backend

} // namespace forms

// A form's window takes drops from the file manager once it asks for them.
void DragAcceptFiles(HWND hWnd, BOOL fAccept)
{
    if (forms::TForm* form = forms::qt::FormOf(forms::qt::WidgetOf(hWnd)))
        forms::qt::WindowOf(*form).setAcceptDrops(fAccept != FALSE);
}
