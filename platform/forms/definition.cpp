#include "platform/forms/definition.h"

#include <algorithm>

namespace forms {

std::vector<const TControlDef*> TabSequence(const TFormDef& form)
{
    std::vector<const TControlDef*> stops;
    for (const TControlDef& control : form.Controls)
        if (control.TabOrder >= 0)
            stops.push_back(&control);
    std::stable_sort(stops.begin(), stops.end(),
                     [](const TControlDef* a, const TControlDef* b) { return a->TabOrder < b->TabOrder; });
    return stops;
}

} // namespace forms
