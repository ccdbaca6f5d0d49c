#pragma once

#include "ScrollEdges.h"

#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace Lumivane {

// What the design system's views decide, for QML: each call hands over to a tested C++ function.
class DeckRules : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    explicit DeckRules(QObject* parent = nullptr);

    // A key hint's sentence: a string is running text, a list of strings one group of keys. Gives
    // objects with a `word`, or `keys` and `trailing`.
    Q_INVOKABLE QVariantList keyHintPieces(const QVariantList& parts) const;

    Q_INVOKABLE Lumivane::ScrollEdges scrollEdges(
        qreal visibleTop, qreal visibleHeight, qreal contentHeight) const;
    Q_INVOKABLE qreal scrollRevealing(qreal visibleTop, qreal visibleHeight, qreal contentHeight,
        qreal itemTop, qreal itemBottom, qreal topMargin, qreal bottomMargin) const;
    Q_INVOKABLE qreal scrollRevealingUnder(qreal visibleTop, qreal visibleHeight, qreal contentHeight,
        qreal headingTop, qreal itemTop, qreal itemBottom, qreal topMargin, qreal bottomMargin) const;
    Q_INVOKABLE QList<Lumivane::FadeStop> topFadeStops(const QColor& surface) const;
    Q_INVOKABLE QList<Lumivane::FadeStop> bottomFadeStops(const QColor& surface) const;
    Q_INVOKABLE QList<Lumivane::FadeStop> bottomFadeStops(
        const QColor& surface, qreal fadeHeight, qreal bandHeight) const;

    // A group's shared width after a member measured `measured`: it only ever grows.
    Q_INVOKABLE qreal raisedWidth(qreal shared, qreal measured) const;

    Q_INVOKABLE bool segmentDividerShows(int index, const QList<bool>& selected) const;

    // The range slider's arithmetic; a step of 0 or less stands for "none given".
    Q_INVOKABLE qreal sliderFraction(qreal value, qreal lower, qreal upper) const;
    Q_INVOKABLE qreal sliderValueAt(qreal x, qreal width, qreal lower, qreal upper) const;
    Q_INVOKABLE qreal sliderThumbOffset(qreal fraction, qreal width) const;
    Q_INVOKABLE int sliderPercent(qreal fraction) const;
    Q_INVOKABLE QString sliderSpokenValue(qreal fraction) const;
    Q_INVOKABLE qreal sliderIncrement(qreal value, qreal lower, qreal upper, qreal step) const;
    Q_INVOKABLE qreal sliderDecrement(qreal value, qreal lower, qreal upper, qreal step) const;
};

} // namespace Lumivane
