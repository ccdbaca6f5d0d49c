#pragma once

#include <QColor>
#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace Lumivane {

// The eleven colours a window draws its surfaces, text and outlines with, in a light and a dark variant,
// and the fixed colours that look the same in both.
class DeckPalette
{
    Q_GADGET
    QML_VALUE_TYPE(deckPalette)
    Q_PROPERTY(QColor bezel MEMBER bezel CONSTANT)
    Q_PROPERTY(QColor sheet MEMBER sheet CONSTANT)
    Q_PROPERTY(QColor well MEMBER well CONSTANT)
    Q_PROPERTY(QColor ink MEMBER ink CONSTANT)
    Q_PROPERTY(QColor muted MEMBER muted CONSTANT)
    Q_PROPERTY(QColor hairline MEMBER hairline CONSTANT)
    Q_PROPERTY(QColor warn MEMBER warn CONSTANT)
    Q_PROPERTY(QColor cardBorder MEMBER cardBorder CONSTANT)
    Q_PROPERTY(QColor placeholder MEMBER placeholder CONSTANT)
    Q_PROPERTY(QColor primary MEMBER primary CONSTANT)
    Q_PROPERTY(QColor onPrimary MEMBER onPrimary CONSTANT)

public:
    QColor bezel;
    QColor sheet;
    QColor well;
    QColor ink;
    QColor muted;
    QColor hairline;
    QColor warn;
    QColor cardBorder;
    QColor placeholder;
    // A primary button's fill and its label: the strongest contrast with the card it sits on, so that
    // it leads in either scheme.
    QColor primary;
    QColor onPrimary;

    static const DeckPalette& light();
    static const DeckPalette& dark();
    // Dark for a dark scheme, light for every other.
    static const DeckPalette& forScheme(bool dark);

    // The near-black plate behind read-outs and stamps, and the text drawn on it.
    static QColor screen();
    static QColor live();
    static QColor liveDim();
    // The side rails of the Settings and welcome windows.
    static QColor railFoot();

    bool operator==(const DeckPalette&) const = default;
};

// The accent colours, and the colours of the three kinds of level, which are the same values.
class DeckSix
{
    Q_GADGET
    QML_VALUE_TYPE(deckSix)
    Q_PROPERTY(QColor green READ green CONSTANT)
    Q_PROPERTY(QColor yellow READ yellow CONSTANT)
    Q_PROPERTY(QColor orange READ orange CONSTANT)
    Q_PROPERTY(QColor purple READ purple CONSTANT)
    Q_PROPERTY(QColor blue READ blue CONSTANT)
    Q_PROPERTY(QColor brightness READ brightness CONSTANT)
    Q_PROPERTY(QColor contrast READ contrast CONSTANT)
    Q_PROPERTY(QColor volume READ volume CONSTANT)

public:
    static QColor green();
    static QColor yellow();
    static QColor orange();
    static QColor purple();
    static QColor blue();
    static QColor brightness() { return orange(); }
    static QColor contrast() { return purple(); }
    static QColor volume() { return blue(); }
};

} // namespace Lumivane
