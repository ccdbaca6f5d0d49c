#pragma once

#include "MenuCommand.h"

#include <QList>
#include <QString>
#include <optional>

namespace Lumivane {

// The rows above the panel's header that the user must act on, the update offer, and the watch on the
// keyboard grant while the panel is open.
namespace PanelNotices {

struct Facts
{
    bool interceptMediaKeys = true;
    bool hasSeenWelcome = false;
    // What the panel last saw of the grant.
    bool keysGranted = false;
    // The last failed save's message; absent while saving works.
    std::optional<QString> saveProblem;
    // The name the damaged settings file was kept under at this launch.
    std::optional<QString> settingsKeptAs;
    bool canUpdate = false;
    // The update offer's title and subtitle, when there is one.
    std::optional<QString> updateTitle;
    std::optional<QString> updateSubtitle;
};

struct Row
{
    QString title;
    std::optional<QString> subtitle;
    QString symbol;
    bool warn = false;
    bool loud = false;
    MenuCommand command = MenuCommand::openKeysSettings;

    friend bool operator==(const Row&, const Row&) = default;
};

// The notices, in order, above the header; each is followed by a rule.
QList<Row> notices(const Facts& facts);
// The update offer under the header.
std::optional<Row> updateRow(const Facts& facts);

// The grant is re-tested once a second while the keys are meant to be taken and it is missing.
bool recheckEverySecond(bool interceptMediaKeys, bool keysGranted);

// What the panel does with a fresh reading of the grant.
struct GrantCheck
{
    // Store the reading as what the panel last saw.
    bool store = false;
    // Tell the rest of the application: only when the grant has just arrived.
    bool announce = false;

    friend bool operator==(const GrantCheck&, const GrantCheck&) = default;
};
GrantCheck checkGrant(bool lastSeen, bool now);

// A rule follows every display card but the last.
bool ruleAfterCard(qsizetype index, qsizetype cardCount);

} // namespace PanelNotices

} // namespace Lumivane
