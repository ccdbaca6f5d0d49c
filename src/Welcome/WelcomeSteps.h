#pragma once

#include "LumivaneCore/WelcomePage.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <array>
#include <optional>

namespace Lumivane {

// The walkthrough's order and navigation: page titles and symbols, the step line, the rail's marks and
// the footer's buttons.
namespace WelcomeSteps {

constexpr std::array<WelcomePage, 4> pages { WelcomePage::welcome, WelcomePage::permission,
    WelcomePage::tryIt, WelcomePage::done };

// From 1, in walkthrough order.
int position(WelcomePage page);
QString title(WelcomePage page);
// The rail's symbol.
QString symbol(WelcomePage page);
// "Step 2 of 4".
QString kicker(WelcomePage page);
// A rail row is passed when it comes before the current page, visited or not.
bool isPassed(WelcomePage row, WelcomePage current);

enum class Action
{
    back,
    skip,
    next,
    openSettings,
    done,
};

struct Button
{
    QString label;
    // "primary" or "secondary".
    QString kind;
    Action action = Action::next;
    // Return presses it.
    bool isDefault = false;

    friend bool operator==(const Button&, const Button&) = default;
};

// Left to right: Back where there is a page before, then the middle and the right-hand buttons.
QList<Button> footer(WelcomePage page);
// The labels of every page's footer, each once.
QStringList footerLabels();
// The page Back or Next leads to; none for the buttons that close the walkthrough.
std::optional<WelcomePage> target(WelcomePage current, Action action);

// The welcome card's read-out: "NO DISPLAYS", "1 DISPLAY", "3 DISPLAYS".
QString found(int displays);

} // namespace WelcomeSteps

} // namespace Lumivane
