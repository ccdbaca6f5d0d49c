#pragma once

#include "AppModel/DisplayRow.h"
#include "LumivaneCore/LumivaneSettings.h"

#include <QList>
#include <QString>
#include <optional>
#include <vector>

namespace Lumivane {

// One display's card on the try-it page: sliders for the levels it has when it takes commands, else
// why not and how to fix it.
struct TryItCard
{
    QString key;
    QString title;
    QString caption;
    // "BUILT-IN" or "EXTERNAL".
    QString readout;
    bool controllable = false;
    std::optional<double> brightness;
    // Shown only when the display gave a reading.
    std::optional<double> contrast;
    std::optional<double> volume;
    // Styled text; empty when there is no remedy or the display is controllable.
    QString remedy;

    friend bool operator==(const TryItCard&, const TryItCard&) = default;

    // One card per row, in the model's order; the settings say which displays are dimmed in software.
    static QList<TryItCard> of(const std::vector<DisplayRow>& rows, const LumivaneSettings& settings);
    // "Check Displays Again" under the cards: some display takes no commands.
    static bool checkAgainBelow(const std::vector<DisplayRow>& rows);
};

} // namespace Lumivane
