#include "TryItCard.h"

#include "Deck/InlineMarkdown.h"

#include <algorithm>

namespace Lumivane {

QList<TryItCard> TryItCard::of(const std::vector<DisplayRow>& rows)
{
    QList<TryItCard> cards;
    for (const DisplayRow& row : rows) {
        TryItCard card;
        card.key = row.id();
        card.title = row.name();
        card.controllable = row.isControllable();
        card.caption = card.controllable ? QStringLiteral("Drag a slider. The screen changes as you go.")
                                         : row.capability.explanation;
        card.readout = row.identity.isBuiltIn ? QStringLiteral("BUILT-IN") : QStringLiteral("EXTERNAL");
        if (card.controllable) {
            card.brightness = row.brightness;
            card.contrast = row.contrast;
            card.volume = row.volume;
        } else if (row.capability.remedy) {
            card.remedy = InlineMarkdown::toStyledText(*row.capability.remedy);
        }
        cards.append(card);
    }
    return cards;
}

bool TryItCard::checkAgainBelow(const std::vector<DisplayRow>& rows)
{
    return std::any_of(rows.begin(), rows.end(), [](const DisplayRow& row) { return !row.isControllable(); });
}

} // namespace Lumivane
