#include "Platform/MonitorName.h"

#include "Platform/Simulated/SimulatedEDID.h"

#include <gtest/gtest.h>

namespace Lumivane {
namespace {

TEST(MonitorNameTest, TheEDIDsNameIsTheMonitorsOwn)
{
    const struct
    {
        const char* what;
        QByteArray edid;
        std::optional<QString> name;
    } cases[] = {
        { "short", SimulatedEDID::make(0x4631, 0x2701, 1, QStringLiteral("QX 27ZA950")),
            QStringLiteral("QX 27ZA950") },
        { "full", SimulatedEDID::make(0x2D8F, 0x2702, 2, QStringLiteral("Kelvo PD2500X")),
            QStringLiteral("Kelvo PD2500X") },
        { "ends with a dash", SimulatedEDID::make(0x6AEF, 0x2703, 3, QStringLiteral("ZW2450 Mark-")),
            QStringLiteral("ZW2450 Mark-") },
        { "space before the end", SimulatedEDID::make(0x5AB6, 0x2704, 4, QStringLiteral("NV-2400 ")),
            QStringLiteral("NV-2400") },
        { "no name", SimulatedEDID::make(0x5AB6, 0x2705, 5, {}), std::nullopt },
        { "cut short", SimulatedEDID::make(0x5AB6, 0x2706, 6, QStringLiteral("Short")).left(127),
            std::nullopt },
        { "empty", {}, std::nullopt },
    };
    for (const auto& c : cases)
        EXPECT_EQ(MonitorName::fromEDID(c.edid), c.name) << c.what;

    QByteArray damaged = SimulatedEDID::make(0x4631, 0x2701, 1, QStringLiteral("QX 27ZA950"));
    damaged[127] = char(damaged[127] + 1);
    EXPECT_EQ(MonitorName::fromEDID(damaged), std::nullopt) << "a wrong checksum";
}

TEST(MonitorNameTest, TheMarkTheDesktopsReaderAddsIsTakenOff)
{
    const struct
    {
        const char* read;
        const char* name;
    } cases[] = {
        // As Qt 6.4 reads names shorter than their descriptor.
        { "QX 27ZA950-", "QX 27ZA950" },
        { "ORRIN U2719Z-", "ORRIN U2719Z" },
        { "NV-2400 -", "NV-2400" },
        // A name that fills its descriptor has no line feed, so nothing was added.
        { "Kelvo PD2500X", "Kelvo PD2500X" },
        { "ZW2450", "ZW2450" },
        // Longer than a descriptor: not a reading of one.
        { "Kelvo Display 27-", "Kelvo Display 27-" },
        { "-", "-" },
        { "", "" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(MonitorName::withoutReaderMark(QLatin1String(c.read)), QLatin1String(c.name)) << c.read;
}

TEST(MonitorNameTest, AScreenIsNamedByItsEDIDFirst)
{
    EXPECT_EQ(MonitorName::shown(QStringLiteral("QX 27ZA950-"), QStringLiteral("QX 27ZA950")),
        QStringLiteral("QX 27ZA950"));
    // A 13-character name that ends in a dash is the EDID's own, which only the EDID can tell.
    EXPECT_EQ(MonitorName::shown(QStringLiteral("ZW2450 Mark1-"), QStringLiteral("ZW2450 Mark1-")),
        QStringLiteral("ZW2450 Mark1-"));
    EXPECT_EQ(MonitorName::shown(QStringLiteral("QX 27ZA950-"), std::nullopt), QStringLiteral("QX 27ZA950"));
    EXPECT_EQ(MonitorName::shown(QString(), std::nullopt), QString());
}

} // namespace
} // namespace Lumivane
