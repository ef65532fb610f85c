// What screen readers see of a form's window: a dialog whose children are
// its controls in the order of its description, the bevels left out, since
// they only decorate.
#include "platform/forms/qt/accessibility.h"

#include <algorithm>
#include <span>
#include <utility>
#include <vector>

#include <QAccessibleWidget>

#include "platform/forms/qt/native.h"

namespace forms::qt {

namespace {

class TFormAccessible final : public QAccessibleWidget {
public:
    explicit TFormAccessible(TFormWindow* window) : QAccessibleWidget(window, QAccessible::Dialog) {}

    int childCount() const override { return static_cast<int>(Children().size()); }

    QAccessibleInterface* child(int index) const override
    {
        const QList<QWidget*> children = Children();
        return index >= 0 && index < children.size() ? QAccessible::queryAccessibleInterface(children[index])
                                                     : nullptr;
    }

    int indexOfChild(const QAccessibleInterface* child) const override
    {
        if (!child)
            return -1;
        return static_cast<int>(Children().indexOf(qobject_cast<QWidget*>(child->object())));
    }

private:
    // In the order of the description, which reads from the top left. Found
    // from the widgets alone, which may outlive the form's controls.
    QList<QWidget*> Children() const
    {
        const std::span<const TControlDef> controls = static_cast<const TFormWindow*>(widget())->Definition().Controls;
        std::vector<std::pair<std::ptrdiff_t, QWidget*>> children;
        for (QObject* object : widget()->children()) {
            auto* child = qobject_cast<QWidget*>(object);
            if (!child || child->isWindow())
                continue;
            const auto definition = std::find_if(controls.begin(), controls.end(), [child](const TControlDef& c) {
                return Text(c.Name) == child->objectName();
            });
            if (definition != controls.end() && definition->Kind != TControlKind::Bevel)
                children.emplace_back(definition - controls.begin(), child);
        }
        std::sort(children.begin(), children.end());
        QList<QWidget*> widgets;
        for (const auto& [index, child] : children)
            widgets.append(child);
        return widgets;
    }
};

QAccessibleInterface* FormAccessible(const QString&, QObject* object)
{
    auto* window = dynamic_cast<TFormWindow*>(object);
    return window ? new TFormAccessible(window) : nullptr;
}

} // namespace

void ShowFormsToScreenReaders()
{
    static const bool installed = [] {
        QAccessible::installFactory(FormAccessible);
        return true;
    }();
    (void)installed;
}

} // namespace forms::qt
