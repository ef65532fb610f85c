// What the controls' handlers read and change: the widgets' own state.
#include <QAbstractButton>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QStatusBar>

#include "platform/forms/backend.h"
#include "platform/forms/qt/native.h"

namespace forms::backend {

namespace {

// The cast is unchecked, so the caller must name the widget class, or a base of it, that fits the
// control's kind.
template <typename Widget>
Widget* As(const TControl& control)
{
    return static_cast<Widget*>(control.Native().Widget);
}

QString Text(std::u16string_view text) { return qt::Text(text); }

} // namespace

// Qt also reports a widget as disabled while its parent is, so this can be false after
// SetEnabled(true).
bool Enabled(const TControl& control) { return control.Native().Widget->isEnabled(); }
void SetEnabled(TControl& control, bool enabled) { control.Native().Widget->setEnabled(enabled); }

std::u16string Text(const TControl& control)
{
    // Push buttons and check boxes share QAbstractButton's text; a kind not listed reads as empty,
    // and SetText ignores it.
    switch (control.Kind()) {
    case TControlKind::Label: return As<QLabel>(control)->text().toStdU16String();
    case TControlKind::Edit: return As<QLineEdit>(control)->text().toStdU16String();
    case TControlKind::Button:
    case TControlKind::CheckBox: return As<QAbstractButton>(control)->text().toStdU16String();
    default: return {};
    }
}

void SetText(TControl& control, const std::u16string& text)
{
    switch (control.Kind()) {
    case TControlKind::Label: As<QLabel>(control)->setText(Text(text)); break;
    case TControlKind::Edit: As<QLineEdit>(control)->setText(Text(text)); break;
    case TControlKind::Button:
    case TControlKind::CheckBox: As<QAbstractButton>(control)->setText(Text(text)); break;
    default: break;
    }
}

int RowCount(const TListBox& list) { return As<QListWidget>(list)->count(); }
// The row must be from 0 to RowCount - 1: item() gives null for any other, and the result is used
// directly.
std::u16string Row(const TListBox& list, int row) { return As<QListWidget>(list)->item(row)->text().toStdU16String(); }
void AddRow(TListBox& list, const std::u16string& text) { As<QListWidget>(list)->addItem(Text(text)); }
void ClearRows(TListBox& list) { As<QListWidget>(list)->clear(); }

int SelectedRow(const TListBox& list)
{
    // Asks for the selection and not the current row, since Qt can keep a current row with nothing
    // selected; that case gives -1.
    const QList<QListWidgetItem*> selected = As<QListWidget>(list)->selectedItems();
    return selected.isEmpty() ? -1 : As<QListWidget>(list)->row(selected.front());
}

bool Checked(const TCheckBox& box) { return As<QCheckBox>(box)->isChecked(); }
void SetChecked(TCheckBox& box, bool checked) { As<QCheckBox>(box)->setChecked(checked); }

std::u16string StatusText(const TStatusBar& bar) { return As<QStatusBar>(bar)->currentMessage().toStdU16String(); }
// With no timeout given, the message does not expire by itself.
void SetStatusText(TStatusBar& bar, const std::u16string& text) { As<QStatusBar>(bar)->showMessage(Text(text)); }

int Position(const TProgressBar& bar) { return As<QProgressBar>(bar)->value(); }
// Qt ignores a value outside the bar's range: with 0 to 100, setting 101 leaves the old position.
void SetPosition(TProgressBar& bar, int position) { As<QProgressBar>(bar)->setValue(position); }
// Draws at once instead of queueing a paint, so progress shows even while a handler keeps the
// event loop waiting.
void Repaint(TProgressBar& bar) { As<QProgressBar>(bar)->repaint(); }

} // namespace forms::backend
