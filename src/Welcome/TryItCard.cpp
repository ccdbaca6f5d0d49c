/*
 * Turns the display rows into plain card values for the try-it page. A controllable row yields its
 * levels; any other yields its explanation and, if there is one, its remedy as styled text.
 */
#include "TryItCard.h"

#include "Deck/InlineMarkdown.h"
#include "Panel/DisplayCardLayout.h"

#include <QRegularExpression>
#include <algorithm>

namespace Lumivane {

namespace {

// A remedy without its sentence that advises dimming in software.
QString withoutDimmingAdvice(QString remedy)
{
    // Matches from just after the previous full stop through the next one: with X as the title,
    // "First. Use X now. Last." becomes "First. Last." A sentence without a closing full stop is
    // left in. The title is escaped, so its characters are matched literally.
    static const QRegularExpression advice(QStringLiteral("\\s*[^.]*")
        + QRegularExpression::escape(DisplayCardLayout::dimInSoftwareTitle()) + QStringLiteral("[^.]*\\."));
    return remedy.remove(advice).trimmed();
}

} // namespace

QList<TryItCard> TryItCard::of(const std::vector<DisplayRow>& rows, const LumivaneSettings& settings)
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
            // A display already dimmed in software gains nothing from advice to turn that on.
            const bool dimmed = settings.settings(row.id()).allowSoftwareDimming;
            card.remedy = InlineMarkdown::toStyledText(
                dimmed ? withoutDimmingAdvice(*row.capability.remedy) : *row.capability.remedy);
        }
        cards.append(card);
    }
    return cards;
}

bool TryItCard::checkAgainBelow(const std::vector<DisplayRow>& rows)
{
    // False for an empty list.
    return std::any_of(rows.begin(), rows.end(), [](const DisplayRow& row) { return !row.isControllable(); });
}

} // namespace Lumivane
