/*
 * Derives the walkthrough's navigation from the order of the pages array. position() turns a page
 * into its place there, and the step line, the passed marks and the Back and Next targets all
 * follow from it, so a reordered array changes them together. Titles, symbols and footers are
 * chosen per page instead. Nothing here keeps state: the caller passes the current page in.
 */
#include "WelcomeSteps.h"

#include <algorithm>

namespace Lumivane {

int WelcomeSteps::position(WelcomePage page)
{
    // The index found plus one: tryIt, at index 2, gives 3. A page missing from the array would
    // give 5, one past the last step.
    return int(std::find(pages.begin(), pages.end(), page) - pages.begin()) + 1;
}

QString WelcomeSteps::title(WelcomePage page)
{
    // Without a default case, a compiler that checks enum switches can point out a page added
    // without a title.
    switch (page) {
    case WelcomePage::welcome:
        return QStringLiteral("Welcome");
    case WelcomePage::permission:
        return QStringLiteral("Permission");
    case WelcomePage::tryIt:
        return QStringLiteral("Try It");
    case WelcomePage::done:
        return QStringLiteral("All Set");
    }
    return {};
}

QString WelcomeSteps::symbol(WelcomePage page)
{
    switch (page) {
    case WelcomePage::welcome:
        return QStringLiteral("hand.wave");
    case WelcomePage::permission:
        return QStringLiteral("lock.open");
    case WelcomePage::tryIt:
        return QStringLiteral("dial.medium");
    case WelcomePage::done:
        return QStringLiteral("checkmark.seal");
    }
    return {};
}

QString WelcomeSteps::kicker(WelcomePage page)
{
    return QStringLiteral("Step ") + QString::number(position(page)) + QStringLiteral(" of ")
        + QString::number(int(pages.size()));
}

bool WelcomeSteps::isPassed(WelcomePage row, WelcomePage current)
{
    // Strictly less, so the current page is not passed itself.
    return position(row) < position(current);
}

// Labels come in the order first met while walking the pages: Skip Setup, Next, Back, Open
// Settings, Done.
QStringList WelcomeSteps::footerLabels()
{
    QStringList labels;
    for (const WelcomePage page : pages) {
        for (const Button& button : footer(page)) {
            if (!labels.contains(button.label))
                labels.append(button.label);
        }
    }
    return labels;
}

// Each footer has exactly one default button, its last. Back is left off the first page and Next
// off the last, so target() has a page for every Back or Next on offer.
QList<WelcomeSteps::Button> WelcomeSteps::footer(WelcomePage page)
{
    const Button back { QStringLiteral("Back"), QStringLiteral("secondary"), Action::back, false };
    const Button skip { QStringLiteral("Skip Setup"), QStringLiteral("secondary"), Action::skip, false };
    const Button next { QStringLiteral("Next"), QStringLiteral("primary"), Action::next, true };
    if (page == WelcomePage::done)
        return { back,
            { QStringLiteral("Open Settings"), QStringLiteral("secondary"), Action::openSettings, false },
            { QStringLiteral("Done"), QStringLiteral("primary"), Action::done, true } };
    if (page == WelcomePage::welcome)
        return { skip, next };
    return { back, skip, next };
}

std::optional<WelcomePage> WelcomeSteps::target(WelcomePage current, Action action)
{
    // Back to counting from 0: on permission the position is 2 and the index 1, so Back gives
    // pages[0] and Next pages[2].
    const int index = position(current) - 1;
    if (action == Action::back && index > 0)
        return pages.at(index - 1);
    if (action == Action::next && index + 1 < int(pages.size()))
        return pages.at(index + 1);
    // Also the answer for Back on the first page and Next on the last.
    return std::nullopt;
}

QString WelcomeSteps::found(int displays)
{
    if (displays <= 0)
        return QStringLiteral("NO DISPLAYS");
    if (displays == 1)
        return QStringLiteral("1 DISPLAY");
    return QString::number(displays) + QStringLiteral(" DISPLAYS");
}

} // namespace Lumivane
