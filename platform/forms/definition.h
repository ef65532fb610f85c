// How a form is described: every control's kind, name, position and size
// in client pixels at 96 dpi, caption, tab order and settings, once per
// form. Each backend builds the real window from this description.
#pragma once

#include <span>
#include <string_view>
#include <vector>

namespace forms {

enum class TControlKind { Label, ListBox, CheckBox, Button, Edit, StatusBar, ProgressBar, Bevel };

struct TBounds {
    int Left = 0;
    int Top = 0;
    int Width = 0;
    int Height = 0;
    friend bool operator==(const TBounds&, const TBounds&) = default;
};

// Where a form appears when it is shown.
enum class TPosition { ScreenCenter, OwnerFormCenter };

struct TControlDef {
    TControlKind Kind = TControlKind::Label;
    std::u16string_view Name;
    TBounds Bounds;
    // Label, check box and button caption ("&" marks the accelerator), or
    // an edit's first text.
    std::u16string_view Caption = {};
    // Position in the Tab sequence; -1 for a control Tab does not reach.
    // Labels, bevels, status bars and progress bars never take the focus,
    // whatever their order.
    int TabOrder = -1;
    // A button's: a click closes its modal form with this result (0: none).
    int ModalResult = 0;
    // A list box's row height in pixels (0: the backend's own).
    int ItemHeight = 0;
    // A progress bar's range is 0 to Max; it is drawn as a smooth bar.
    int Max = 0;
    // A button's: Enter presses it wherever the focus is, unless the focus
    // is on another button (Enter presses the focused button).
    bool Default = false;
    // A label's: the control it names for screen readers, as a label's
    // focus control does in form designers (empty: it names none).
    std::u16string_view FocusControl = {};
    // What screen readers call a control that no label names and whose
    // caption does not say what it is (a list, a bar); empty for none.
    std::u16string_view AccessibleName = {};
};

struct TFormDef {
    std::u16string_view Name;
    std::u16string_view Caption;
    int ClientWidth = 0;
    int ClientHeight = 0;
    TPosition Position = TPosition::ScreenCenter;
    // Drawn through an off-screen buffer, without flicker.
    bool DoubleBuffered = false;
    std::u16string_view FontName = u"Tahoma";
    // Font height in pixels; negative for the character height (-12 is
    // 9 point at 96 dpi).
    int FontHeight = -12;
    std::span<const TControlDef> Controls;
};

// The controls of `form` that have a place in the Tab sequence, in it.
std::vector<const TControlDef*> TabSequence(const TFormDef& form);

// The order of the form's windows: the Tab sequence, then the controls Tab
// does not reach in description order, the bevels last; each label that
// names a control (FocusControl) stands directly before it. Windows names
// a control without text by the label before it, and a label lies in
// front of the bevel it stands on. Throws std::logic_error for a label
// that names a control the form lacks.
std::vector<const TControlDef*> WindowOrder(const TFormDef& form);

} // namespace forms
