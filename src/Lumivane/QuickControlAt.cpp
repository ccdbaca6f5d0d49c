#include "QuickControlAt.h"

#include <QQuickItem>
#include <QQuickWindow>

namespace Lumivane::QuickControlAt {

namespace {

// What takes a click or the keyboard for itself. Containers that only scroll or lay out (a flickable
// page, a pane) are not controls: a double click on their empty parts is the strip's.
bool isControl(const QQuickItem* item)
{
    static constexpr const char* controlClasses[]
        = { "QQuickAbstractButton", "QQuickComboBox", "QQuickSlider", "QQuickRangeSlider", "QQuickSpinBox",
              "QQuickDial", "QQuickScrollBar", "QQuickTextInput", "QQuickTextEdit", "QQuickMouseArea" };
    for (const char* name : controlClasses) {
        if (item->inherits(name))
            return true;
    }
    return item->activeFocusOnTab();
}

} // namespace

std::optional<QString> find(QWindow* window, QPointF at)
{
    auto* quick = qobject_cast<QQuickWindow*>(window);
    if (!quick)
        return std::nullopt;
    // The innermost visible item under the point, then its ancestors: the first control among them.
    QList<QQuickItem*> chain;
    for (QQuickItem* item = quick->contentItem(); item;) {
        chain.append(item);
        const QPointF local = item->mapFromScene(at);
        item = item->childAt(local.x(), local.y());
    }
    for (auto it = chain.crbegin(); it != chain.crend(); ++it) {
        if ((*it)->isVisible() && (*it)->isEnabled() && isControl(*it))
            return QString::fromLatin1((*it)->metaObject()->className());
    }
    return std::nullopt;
}

} // namespace Lumivane::QuickControlAt
