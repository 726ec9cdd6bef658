#include "TabOrder.h"

#include <QVariant>
#include <QWidget>
#include <algorithm>
#include <vector>

namespace {

const char* const TabOrderProperty = "TabOrder";

// Qt 6.4's QWidget::setTabOrder loses the move when the first widget is the last of the
// chain, so the order is built by re-adding each control, which appends it to the chain.
void MoveToEndOfFocusChain(QWidget* control) {
    QWidget* parent = control->parentWidget();
    const QObjectList& siblings = parent->children();
    QWidget* above = nullptr;
    for (auto it = siblings.begin() + siblings.indexOf(control) + 1; it != siblings.end(); ++it) {
        if ((above = qobject_cast<QWidget*>(*it)))
            break;
    }
    const bool hidden = control->isHidden();
    control->setParent(nullptr);
    control->setParent(parent);
    if (above)
        control->stackUnder(above);
    if (!hidden)
        control->show();
}

} // namespace

void SetTabOrderOf(QWidget* control, int order) {
    control->setProperty(TabOrderProperty, order);
    QWidget* parent = control->parentWidget();
    if (!parent)
        return;
    std::vector<QWidget*> ordered;
    for (QWidget* sibling : parent->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (sibling->property(TabOrderProperty).isValid())
            ordered.push_back(sibling);
    }
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](QWidget* a, QWidget* b) { return TabOrderOf(a) < TabOrderOf(b); });
    for (QWidget* sibling : ordered)
        MoveToEndOfFocusChain(sibling);
}

int TabOrderOf(const QWidget* control) {
    return control->property(TabOrderProperty).toInt();
}
