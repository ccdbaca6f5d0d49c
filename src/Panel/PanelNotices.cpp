/*
 * Turns a snapshot of facts into the panel's rows and answers the grant watch's questions. Nothing
 * is kept between calls, so the caller holds the last seen grant and passes it in.
 */
#include "PanelNotices.h"

namespace Lumivane::PanelNotices {

namespace {

const QString warningSymbol = QStringLiteral("exclamationmark.triangle");

} // namespace

QList<Row> notices(const Facts& facts)
{
    QList<Row> rows;
    // The row waits for the welcome to be seen; recheckEverySecond does not.
    if (facts.interceptMediaKeys && facts.hasSeenWelcome && !facts.keysGranted) {
        rows.append({ QStringLiteral("Allow Input Access for the Keys\u2026"), std::nullopt, warningSymbol,
            true, false, MenuCommand::openKeysSettings });
    }
    if (facts.settingsKeptAs) {
        rows.append({ QStringLiteral("Settings Were Damaged"),
            QStringLiteral("They start afresh; the old file is kept as ") + *facts.settingsKeptAs
                + QStringLiteral("."),
            warningSymbol, true, false, MenuCommand::revealSupportFolder });
    }
    if (facts.saveProblem) {
        rows.append({ QStringLiteral("Changes Aren't Being Saved"), facts.saveProblem, warningSymbol, true,
            false, MenuCommand::revealSupportFolder });
    }
    return rows;
}

std::optional<Row> updateRow(const Facts& facts)
{
    if (!facts.canUpdate || !facts.updateTitle)
        return std::nullopt;
    return Row { *facts.updateTitle, facts.updateSubtitle, QStringLiteral("arrow.down.circle.fill"), false,
        true, MenuCommand::openUpdates };
}

bool recheckEverySecond(bool interceptMediaKeys, bool keysGranted)
{
    return interceptMediaKeys && !keysGranted;
}

GrantCheck checkGrant(bool lastSeen, bool now)
{
    if (now == lastSeen)
        return {};
    // The two readings differ here, so a true one means the grant has just arrived. A lost grant
    // is stored without being announced.
    return { true, now };
}

bool ruleAfterCard(qsizetype index, qsizetype cardCount)
{
    // Of 3 cards, 0 and 1 get a rule. An index of -1 needs its own test, as -1 + 1 is below 3.
    return index >= 0 && index + 1 < cardCount;
}

} // namespace Lumivane::PanelNotices
