/*
 * Converts pages to text and back by searching one table, so both directions agree. A page added
 * to the enum needs a row here too, or it turns into a null string and can't be read back.
 */
#include "WelcomePage.h"

#include <array>
#include <utility>

namespace Lumivane {

namespace {

constexpr std::array pages {
    std::pair { WelcomePage::welcome, "welcome" },
    std::pair { WelcomePage::permission, "permission" },
    std::pair { WelcomePage::tryIt, "tryIt" },
    std::pair { WelcomePage::done, "done" },
};

} // namespace

QString rawValue(WelcomePage page)
{
    for (const auto& [candidate, name] : pages) {
        if (candidate == page)
            return QString::fromLatin1(name);
    }
    return {};
}

std::optional<WelcomePage> welcomePage(const QString& rawValue)
{
    for (const auto& [candidate, name] : pages) {
        // The match is case-sensitive: "tryIt" is found, "tryit" gives nothing.
        if (rawValue == QLatin1String(name))
            return candidate;
    }
    return std::nullopt;
}

} // namespace Lumivane
