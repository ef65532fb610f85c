// The controls a form is built of, as its handlers see them: each reads
// and changes the real control of the backend behind it. A control lives
// as long as its form and is reached through it.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "platform/forms/definition.h"
#include "platform/win32.h"

namespace forms {

class TForm;
class TControl;
// The backend's own side of a control (a widget, a window handle).
struct TNativeControl;

// A handler of a control's event gets the control as its sender.
using TNotifyEvent = std::function<void(TControl* Sender)>;
// A typed character reaches the handler before the edit; setting it to 0
// discards the keystroke.
using TKeyPressEvent = std::function<void(TControl* Sender, char16_t& Key)>;
// A key pressed while the control has the focus, as its virtual-key code
// (VK_RETURN, VK_SPACE, the arrows, …) before the control acts on it;
// setting it to 0 keeps the control from seeing it.
using TKeyEvent = std::function<void(TControl* Sender, WORD& Key)>;

class TControl {
public:
    virtual ~TControl();
    TControl(const TControl&) = delete;
    TControl& operator=(const TControl&) = delete;

    const TControlDef& Definition() const { return definition_; }
    std::u16string_view Name() const { return definition_.Name; }
    TControlKind Kind() const { return definition_.Kind; }
    TForm& Form() const { return form_; }

    bool Enabled() const;
    void SetEnabled(bool enabled);

    // For the backend and the test driver only.
    TNativeControl& Native() const { return *native_; }

protected:
    TControl(TForm& form, const TControlDef& definition, TNativeControl& native);

private:
    // A form builds its controls from its description.
    friend class TForm;

    TForm& form_;
    const TControlDef& definition_;
    TNativeControl* native_;
};

class TLabel : public TControl {
public:
    using TControl::TControl;
    std::u16string Caption() const;
    // Long text is clipped at the label's width.
    void SetCaption(const std::u16string& caption);
};

// A single-selection list of text rows.
class TListBox : public TControl {
public:
    using TControl::TControl;
    int Count() const;
    std::u16string Item(int index) const;
    void AddItem(const std::u16string& text);
    void Clear();
    // The selected row; -1 when none is.
    int ItemIndex() const;

    TNotifyEvent OnDblClick;
    TKeyEvent OnKeyDown;
};

class TCheckBox : public TControl {
public:
    using TControl::TControl;
    bool Checked() const;
    void SetChecked(bool checked);
};

class TButton : public TControl {
public:
    using TControl::TControl;
    std::u16string Caption() const;
    void SetCaption(const std::u16string& caption);

    // Runs on a click, before the button's modal result (if any) closes
    // its form.
    TNotifyEvent OnClick;
};

class TEdit : public TControl {
public:
    using TControl::TControl;
    std::u16string Text() const;
    void SetText(const std::u16string& text);

    TKeyPressEvent OnKeyPress;
};

// A status bar with one simple panel.
class TStatusBar : public TControl {
public:
    using TControl::TControl;
    std::u16string SimpleText() const;
    void SetSimpleText(const std::u16string& text);
};

class TProgressBar : public TControl {
public:
    using TControl::TControl;
    int Position() const;
    void SetPosition(int position);
    // Draws the bar now, not when the loop gets to it.
    void Repaint();
};

// A sunken frame; it does nothing.
class TBevel : public TControl {
public:
    using TControl::TControl;
};

} // namespace forms
