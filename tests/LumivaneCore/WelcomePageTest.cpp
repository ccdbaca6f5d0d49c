/*
 * Checks that page names convert both ways, and that a name with another case, a leading space or
 * no text gives no page.
 */
#include "LumivaneCore/WelcomePage.h"

#include <gtest/gtest.h>

namespace Lumivane {
namespace {

TEST(WelcomePageTest, ParsesOnlyTheExactRawValues)
{
    const struct
    {
        const char* text;
        std::optional<WelcomePage> page;
    } cases[] = {
        { "welcome", WelcomePage::welcome },
        { "permission", WelcomePage::permission },
        { "tryIt", WelcomePage::tryIt },
        { "done", WelcomePage::done },
        { "tryit", std::nullopt },
        { "TryIt", std::nullopt },
        { "Done", std::nullopt },
        { "", std::nullopt },
        { " done", std::nullopt },
    };
    // The way back is checked just for rows with a page, since an empty optional has no value to
    // read.
    for (const auto& c : cases) {
        EXPECT_EQ(welcomePage(QString::fromLatin1(c.text)), c.page) << c.text;
        if (c.page) {
            EXPECT_EQ(rawValue(*c.page), QString::fromLatin1(c.text));
        }
    }
}

} // namespace
} // namespace Lumivane
