#pragma once

#include <QColor>
#include <QList>
#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace Lumivane {

// Whether a vertical scroll view hides content above or below what it shows. Less than a point of
// hidden content does not count, so a view resting at an end shows no fade.
struct ScrollEdges
{
    Q_GADGET
    QML_VALUE_TYPE(scrollEdges)
    Q_PROPERTY(bool above MEMBER above CONSTANT)
    Q_PROPERTY(bool below MEMBER below CONSTANT)

public:
    bool above = false;
    bool below = false;

    // From the top of the visible part in content coordinates, its height and the content's height.
    static ScrollEdges of(qreal visibleTop, qreal visibleHeight, qreal contentHeight);
    // The top of the visible part that shows an item (from itemTop to itemBottom in content
    // coordinates) clear of the margins the fades cover, moving as little as it can: an item taller
    // than the room shows its top. Never beyond the content's ends.
    static qreal revealing(qreal visibleTop, qreal visibleHeight, qreal contentHeight, qreal itemTop,
        qreal itemBottom, qreal topMargin, qreal bottomMargin);
    // The same for an item under a heading (the name of the card it belongs to, from headingTop): the
    // heading comes into view with it where both fit the room, else the item alone.
    static qreal revealingUnder(qreal visibleTop, qreal visibleHeight, qreal contentHeight, qreal headingTop,
        qreal itemTop, qreal itemBottom, qreal topMargin, qreal bottomMargin);
    bool operator==(const ScrollEdges&) const = default;
};

// One stop of the gradients the edges fade with.
struct FadeStop
{
    Q_GADGET
    QML_VALUE_TYPE(fadeStop)
    Q_PROPERTY(qreal position MEMBER position CONSTANT)
    Q_PROPERTY(QColor color MEMBER color CONSTANT)

public:
    qreal position = 0;
    QColor color;
    bool operator==(const FadeStop&) const = default;
};

// The stops of the top and bottom fades into a surface colour; top to bottom, four each.
namespace ScrollFadeSpec {

QList<FadeStop> topStops(const QColor& surface);
QList<FadeStop> bottomStops(const QColor& surface);
// The bottom fade drawn fadeHeight tall with a band of the surface's colour under it, bandHeight tall,
// as one gradient: the fade's stops over its part, the surface's colour on to the end.
QList<FadeStop> bottomStops(const QColor& surface, qreal fadeHeight, qreal bandHeight);

} // namespace ScrollFadeSpec

} // namespace Lumivane
