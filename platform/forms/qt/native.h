// The Qt side of forms and controls: a form is a QDialog, a control the
// widget of its kind. A window handle (HWND) is the address of the
// window's QWidget: a form's TFormWindow, or the folder dialog.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <QDialog>
#include <QString>

#include "platform/forms/form.h"

namespace forms {

struct TNativeControl {
    QWidget* Widget = nullptr;
};

namespace qt {

inline QString Text(std::u16string_view text)
{
    return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

inline HWND HandleOf(QWidget* widget) { return reinterpret_cast<HWND>(widget); }
inline QWidget* WidgetOf(HWND window) { return reinterpret_cast<QWidget*>(window); }

// The window of a form: its frame, its client area, and the window
// system's events turned into the form's messages and modal results.
class TFormWindow final : public QDialog {
public:
    TFormWindow(TForm& form, QWidget* owner);
    TForm& Form() const { return form_; }
    // The form's description, which outlives the window.
    const TFormDef& Definition() const { return definition_; }
    // Queues `message` for the form's Dispatch.
    void Post(const TMessage& message);

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void reject() override;
    void closeEvent(QCloseEvent* event) override;

private:
    TForm& form_;
    const TFormDef& definition_;
};

// The form whose window `widget` is, or null.
TForm* FormOf(QWidget* widget);

} // namespace qt

struct TNativeForm {
    TNativeForm(TForm& form, TForm* owner);
    // Controls in the order they were made; the window owns their widgets.
    std::vector<std::unique_ptr<TNativeControl>> Controls;
    std::unique_ptr<qt::TFormWindow> Window;
};

namespace qt {
inline TFormWindow& WindowOf(const TForm& form) { return *form.Native().Window; }
} // namespace qt

} // namespace forms
