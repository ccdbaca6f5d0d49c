/*
 * Serves the design tokens to QML by forwarding each read to the shared Appearance, DeckPalette,
 * DeckFonts or MenuKeysStyle. The object keeps no copy of the scheme, so a read of the palette
 * asks Appearance first and then picks the matching table.
 */
#include "Deck.h"

#include "Appearance.h"
#include "DeckFonts.h"
#include "MenuKeysStyle.h"

namespace Lumivane {

Deck::Deck(QObject* parent)
    : QObject(parent)
{
    // Appearance's signal is passed straight on as this object's own. The palette property
    // notifies through it too, so QML bindings on either one are read again.
    connect(&Appearance::shared(), &Appearance::darkChanged, this, &Deck::darkChanged);
}

bool Deck::dark() const
{
    return Appearance::shared().dark();
}

void Deck::setDark(bool dark)
{
    // Nothing is emitted here; the notification comes back through the connection made in the
    // constructor.
    Appearance::shared().setDark(dark);
}

DeckPalette Deck::palette() const
{
    return DeckPalette::forScheme(dark());
}

QFont Deck::kicker() const
{
    return DeckFonts::kicker();
}

QFont Deck::numeral() const
{
    return DeckFonts::numeral();
}

QFont Deck::body() const
{
    return DeckFonts::body();
}

QFont Deck::bodyMedium() const
{
    return DeckFonts::bodyMedium();
}

QFont Deck::caption() const
{
    return DeckFonts::caption();
}

QFont Deck::mono() const
{
    return DeckFonts::mono();
}

QFont Deck::monoSmall() const
{
    return DeckFonts::monoSmall();
}

QFont Deck::paneTitle() const
{
    return DeckFonts::paneTitle();
}

bool Deck::spacedKeys() const
{
    return MenuKeysStyle::current() == MenuKeysStyle::Spaced;
}

DeckPalette Deck::paletteFor(bool dark) const
{
    return DeckPalette::forScheme(dark);
}

QColor Deck::controlTint(bool dark) const
{
    return DeckPalette::forScheme(dark).ink;
}

QFont Deck::font(qreal size, int weight, bool monospaced) const
{
    // QML hands the weight over as a plain number, such as 400 for QFont::Normal, and the cast
    // does not check it.
    return DeckFonts::system(size, QFont::Weight(weight), monospaced);
}

QFont Deck::capitals(const QFont& font, qreal tracking) const
{
    return DeckFonts::capitals(font, tracking);
}

bool Deck::isKeyGlyph(const QString& key) const
{
    return MenuKeysStyle::isGlyph(key);
}

} // namespace Lumivane
