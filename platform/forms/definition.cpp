/*
 * Derives two orders from a form description without changing it. The window order starts from the
 * Tab sequence, adds the remaining controls, then slots in the labels that name one. Both results
 * point into the description's own controls, which must outlive them.
 */
#include "platform/forms/definition.h"

#include <algorithm>
#include <stdexcept>

namespace forms {

std::vector<const TControlDef*> TabSequence(const TFormDef& form)
{
    std::vector<const TControlDef*> stops;
    for (const TControlDef& control : form.Controls)
        if (control.TabOrder >= 0)
            stops.push_back(&control);
    // Stable, so controls with equal TabOrder keep their description order.
    std::stable_sort(stops.begin(), stops.end(),
                     [](const TControlDef* a, const TControlDef* b) { return a->TabOrder < b->TabOrder; });
    return stops;
}

namespace {

bool NamesAControl(const TControlDef& control)
{
    return control.Kind == TControlKind::Label && !control.FocusControl.empty();
}

bool HasControl(const TFormDef& form, std::u16string_view name)
{
    return std::any_of(form.Controls.begin(), form.Controls.end(),
                       [name](const TControlDef& control) { return control.Name == name; });
}

} // namespace

std::vector<const TControlDef*> WindowOrder(const TFormDef& form)
{
    std::vector<const TControlDef*> unlabelled = TabSequence(form);
    // The first pass (false) takes everything but bevels, the second (true) only bevels, which
    // puts them last.
    for (const bool bevels : {false, true})
        for (const TControlDef& control : form.Controls)
            if (control.TabOrder < 0 && !NamesAControl(control) && (control.Kind == TControlKind::Bevel) == bevels)
                unlabelled.push_back(&control);
    std::vector<const TControlDef*> order;
    for (const TControlDef* control : unlabelled) {
        for (const TControlDef& label : form.Controls)
            if (NamesAControl(label) && label.FocusControl == control->Name)
                order.push_back(&label);
        order.push_back(control);
    }
    // The slotting above passes over a label whose target matches no control; this check turns
    // that into an error.
    for (const TControlDef& label : form.Controls)
        if (NamesAControl(label) && !HasControl(form, label.FocusControl))
            throw std::logic_error("a label of the form names a control the form lacks");
    return order;
}

} // namespace forms
