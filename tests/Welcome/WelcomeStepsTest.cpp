/*
 * Checks the page logic of the walkthrough without a view or window. One table gives the footer
 * buttons of the four pages and the page that Back and Next lead to. The other tests cover the
 * step line, some titles and symbols, which pages count as passed, and the count of displays in
 * words. Each call gets its page or number as an argument, so no order of calls matters.
 */
#include "Welcome/WelcomeSteps.h"

#include <gtest/gtest.h>

namespace Lumivane {
namespace {

using Action = WelcomeSteps::Action;

TEST(WelcomeStepsTest, FooterButtonsAndWhereTheyLead)
{
    struct Case
    {
        WelcomePage page;
        QStringList labels;
        QStringList kinds;
        QList<Action> actions;
        // Empty at the ends of the walkthrough: the first page has nothing to go back to and the
        // last has no next.
        std::optional<WelcomePage> back;
        std::optional<WelcomePage> next;
    };
    const Case cases[] = {
        { WelcomePage::welcome, { "Skip Setup", "Next" }, { "secondary", "primary" },
            { Action::skip, Action::next }, std::nullopt, WelcomePage::permission },
        { WelcomePage::permission, { "Back", "Skip Setup", "Next" }, { "secondary", "secondary", "primary" },
            { Action::back, Action::skip, Action::next }, WelcomePage::welcome, WelcomePage::tryIt },
        { WelcomePage::tryIt, { "Back", "Skip Setup", "Next" }, { "secondary", "secondary", "primary" },
            { Action::back, Action::skip, Action::next }, WelcomePage::permission, WelcomePage::done },
        { WelcomePage::done, { "Back", "Open Settings", "Done" }, { "secondary", "secondary", "primary" },
            { Action::back, Action::openSettings, Action::done }, WelcomePage::tryIt, std::nullopt },
    };
    for (const Case& c : cases) {
        const QList<WelcomeSteps::Button> buttons = WelcomeSteps::footer(c.page);
        QStringList labels, kinds;
        QList<Action> actions;
        // The buttons are split into three parallel lists, so a failure tells whether the label,
        // the kind or the action is wrong, and the order from left to right is compared too.
        for (const auto& button : buttons) {
            labels << button.label;
            kinds << button.kind;
            actions << button.action;
        }
        EXPECT_EQ(labels, c.labels) << qPrintable(rawValue(c.page));
        EXPECT_EQ(kinds, c.kinds) << qPrintable(rawValue(c.page));
        EXPECT_EQ(actions, c.actions) << qPrintable(rawValue(c.page));
        // Only the right-hand button is the default one.
        EXPECT_TRUE(buttons.constLast().isDefault);
        for (qsizetype i = 0; i + 1 < buttons.size(); ++i)
            EXPECT_FALSE(buttons.at(i).isDefault);
        EXPECT_EQ(WelcomeSteps::target(c.page, Action::back), c.back);
        EXPECT_EQ(WelcomeSteps::target(c.page, Action::next), c.next);
        // These actions end the walkthrough instead of turning a page, so they have no target,
        // even on pages whose footer does not offer them.
        for (const Action closes : { Action::skip, Action::openSettings, Action::done })
            EXPECT_EQ(WelcomeSteps::target(c.page, closes), std::nullopt);
    }
}

TEST(WelcomeStepsTest, StepLineTitlesAndPassedRows)
{
    EXPECT_EQ(WelcomeSteps::kicker(WelcomePage::welcome), QStringLiteral("Step 1 of 4"));
    EXPECT_EQ(WelcomeSteps::kicker(WelcomePage::permission), QStringLiteral("Step 2 of 4"));
    EXPECT_EQ(WelcomeSteps::kicker(WelcomePage::tryIt), QStringLiteral("Step 3 of 4"));
    EXPECT_EQ(WelcomeSteps::title(WelcomePage::done), QStringLiteral("All Set"));
    EXPECT_EQ(WelcomeSteps::symbol(WelcomePage::tryIt), QStringLiteral("dial.medium"));
    // Opening at the try-it page marks the two pages before it passed, visited or not.
    QList<bool> passed;
    // The current page does not count as passed: with the third page open the result is true,
    // true, false, false.
    for (const WelcomePage page : WelcomeSteps::pages)
        passed << WelcomeSteps::isPassed(page, WelcomePage::tryIt);
    EXPECT_EQ(passed, (QList<bool> { true, true, false, false }));
    // On the first page nothing is passed, the page itself included.
    for (const WelcomePage page : WelcomeSteps::pages)
        EXPECT_FALSE(WelcomeSteps::isPassed(page, WelcomePage::welcome));
}

TEST(WelcomeStepsTest, DisplaysFound)
{
    // Zero is written as "NO" and takes the plural; of the counts here only 1 takes the singular.
    EXPECT_EQ(WelcomeSteps::found(0), QStringLiteral("NO DISPLAYS"));
    EXPECT_EQ(WelcomeSteps::found(1), QStringLiteral("1 DISPLAY"));
    EXPECT_EQ(WelcomeSteps::found(3), QStringLiteral("3 DISPLAYS"));
    EXPECT_EQ(WelcomeSteps::found(12), QStringLiteral("12 DISPLAYS"));
}

} // namespace
} // namespace Lumivane
