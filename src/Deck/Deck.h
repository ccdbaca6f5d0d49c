#pragma once

#include "DeckPalette.h"

#include <QFont>
#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace Lumivane {

// The design system's tokens for QML: the palette of the current appearance, the fixed and accent
// colours, and the fonts. Views that are told a scheme of their own use paletteFor().
class Deck : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool dark READ dark WRITE setDark NOTIFY darkChanged)
    Q_PROPERTY(Lumivane::DeckPalette palette READ palette NOTIFY darkChanged)
    Q_PROPERTY(Lumivane::DeckPalette lightPalette READ lightPalette CONSTANT)
    Q_PROPERTY(Lumivane::DeckPalette darkPalette READ darkPalette CONSTANT)
    Q_PROPERTY(Lumivane::DeckSix six READ six CONSTANT)
    Q_PROPERTY(QColor screen READ screen CONSTANT)
    Q_PROPERTY(QColor live READ live CONSTANT)
    Q_PROPERTY(QColor liveDim READ liveDim CONSTANT)
    Q_PROPERTY(QColor railFoot READ railFoot CONSTANT)
    Q_PROPERTY(QFont kicker READ kicker CONSTANT)
    Q_PROPERTY(QFont numeral READ numeral CONSTANT)
    Q_PROPERTY(QFont body READ body CONSTANT)
    Q_PROPERTY(QFont bodyMedium READ bodyMedium CONSTANT)
    Q_PROPERTY(QFont caption READ caption CONSTANT)
    Q_PROPERTY(QFont mono READ mono CONSTANT)
    Q_PROPERTY(QFont monoSmall READ monoSmall CONSTANT)
    Q_PROPERTY(QFont paneTitle READ paneTitle CONSTANT)
    Q_PROPERTY(bool spacedKeys READ spacedKeys CONSTANT)

public:
    explicit Deck(QObject* parent = nullptr);

    bool dark() const;
    void setDark(bool dark);
    DeckPalette palette() const;
    DeckPalette lightPalette() const { return DeckPalette::light(); }
    DeckPalette darkPalette() const { return DeckPalette::dark(); }
    DeckSix six() const { return {}; }
    QColor screen() const { return DeckPalette::screen(); }
    QColor live() const { return DeckPalette::live(); }
    QColor liveDim() const { return DeckPalette::liveDim(); }
    QColor railFoot() const { return DeckPalette::railFoot(); }
    QFont kicker() const;
    QFont numeral() const;
    QFont body() const;
    QFont bodyMedium() const;
    QFont caption() const;
    QFont mono() const;
    QFont monoSmall() const;
    QFont paneTitle() const;
    bool spacedKeys() const;

    Q_INVOKABLE Lumivane::DeckPalette paletteFor(bool dark) const;
    // The tint a standard control takes for a scheme: the palette's ink.
    Q_INVOKABLE QColor controlTint(bool dark) const;
    // The desktop font at a size (device-independent pixels) and weight of a view's own.
    Q_INVOKABLE QFont font(qreal size, int weight = QFont::Normal, bool monospaced = false) const;
    // A font upper-cased with extra space between its letters.
    Q_INVOKABLE QFont capitals(const QFont& font, qreal tracking) const;
    Q_INVOKABLE bool isKeyGlyph(const QString& key) const;

Q_SIGNALS:
    void darkChanged();
};

} // namespace Lumivane
