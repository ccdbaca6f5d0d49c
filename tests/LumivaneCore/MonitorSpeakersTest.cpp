#include "LumivaneCore/MonitorSpeakers.h"

#include "Platform/AudioSystem.h"

#include <gtest/gtest.h>

using namespace Lumivane;

namespace {

AudioDevice device(const QString& name, std::optional<double> volume, const QString& monitorName = {})
{
    AudioDevice device;
    device.id = 7;
    device.name = name;
    device.transport = fourCharCode("hdmi");
    device.volume = volume;
    device.monitorName = monitorName;
    return device;
}

} // namespace

TEST(MonitorSpeakersTest, AnOutputStandsForSpeakersByItsMonitorOrItsOwnName)
{
    AudioDevice input = device(QStringLiteral("Vantage 27"), std::nullopt, QStringLiteral("Vantage 27"));
    input.isOutput = false;
    struct Case
    {
        const char* what;
        AudioDevice device;
        std::optional<QString> name;
    };
    const std::vector<Case> cases {
        { "a monitor on a video link",
            device(QStringLiteral("HDMI / DisplayPort 2 Output"), 0.4, QStringLiteral("Vantage 27")),
            QStringLiteral("vantage 27") },
        { "a monitor on a link without a volume",
            device(QStringLiteral("HDMI"), std::nullopt, QStringLiteral(" Office 24 ")),
            QStringLiteral("office 24") },
        { "no volume of its own", device(QStringLiteral("  LG Monitor "), std::nullopt),
            QStringLiteral("lg monitor") },
        { "a volume of its own", device(QStringLiteral("LG Monitor"), 0.5), std::nullopt },
        { "a monitor name of spaces", device(QStringLiteral("Speakers"), 0.5, QStringLiteral("   ")),
            std::nullopt },
        { "a name of spaces", device(QStringLiteral("  "), std::nullopt), std::nullopt },
        { "an input", input, std::nullopt },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(speakersName(c.device), c.name);
    }
}

TEST(MonitorSpeakersTest, MatchesTheOnlyDisplayOfTheName)
{
    const AudioDevice vantage
        = device(QStringLiteral("HDMI / DisplayPort 2 Output"), 0.4, QStringLiteral("Vantage 27"));
    struct Case
    {
        const char* what;
        AudioDevice device;
        QList<QStringList> displays;
        std::optional<qsizetype> match;
    };
    const std::vector<Case> cases {
        { "one match", vantage, { { "Office 24" }, { "Vantage 27" } }, 1 },
        { "by the display's other name", vantage, { { "Office 24" }, { "DELL", "Vantage 27" } }, 1 },
        { "both names of one display", vantage, { { "Vantage 27", "vantage 27" } }, 0 },
        { "case and white space aside", vantage, { { "Office 24" }, { "  VANTAGE 27 " } }, 1 },
        { "two displays of the name", vantage, { { "Vantage 27" }, { "Office 24" }, { "Vantage 27" } },
            std::nullopt },
        { "no display of the name", vantage, { { "Office 24" }, { "LG Monitor" } }, std::nullopt },
        { "no displays", vantage, {}, std::nullopt },
        { "a display without a name", device(QStringLiteral(" "), std::nullopt), { { "" } }, std::nullopt },
        { "nothing plugged into the link", device(QStringLiteral("HDMI / DisplayPort 2 Output"), 0.4),
            { { "HDMI / DisplayPort 2 Output" } }, std::nullopt },
        { "the data of the link not valid", device(QStringLiteral("HDMI / DisplayPort 2 Output"), 0.4, {}),
            { { "Vantage 27" } }, std::nullopt },
        { "a device of the display's name without a volume",
            device(QStringLiteral("Office 24"), std::nullopt), { { "Vantage 27" }, { "Office 24" } }, 1 },
        { "the link names another monitor than the device",
            device(QStringLiteral("Office 24"), std::nullopt, QStringLiteral("Vantage 27")),
            { { "Office 24" } }, std::nullopt },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(matchSpeakers(c.device, c.displays), c.match);
    }
}
