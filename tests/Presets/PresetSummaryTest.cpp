/*
 * Checks the text that PresetSummary makes of a preset: how fractions become percentages, which
 * parts a display's line has and in what order, and how the lines are sorted and named. The tests
 * need no application model, since presetOf() builds the preset and linesWith() supplies the name
 * lookup from a plain map. The expected strings are compared whole in most places, so a change of
 * wording shows up here as well as a change of order.
 */
#include "Presets/PresetSummary.h"

#include <QStringList>
#include <gtest/gtest.h>
#include <limits>
#include <map>

namespace Lumivane {
namespace {

// Name, symbol and creation time are fixed, which leaves the values and the system volume as the
// inputs that vary between cases.
Preset presetOf(std::map<QString, PresetValues> values, std::optional<double> systemVolume = {})
{
    return { QUuid::createUuid(), QStringLiteral("P"), QStringLiteral("sun.max"), std::move(values),
        systemVolume, std::nullopt, QDateTime::fromSecsSinceEpoch(0) };
}

QStringList linesWith(const Preset& preset, const std::map<QString, QString>& names)
{
    return PresetSummary::lines(preset, [&](const QString& key) {
        const auto found = names.find(key);
        return found != names.end() ? found->second : QStringLiteral("A display seen before");
    });
}

TEST(PresetSummaryPercent, RoundsTheDoubleProductHalfAwayFromZeroWithoutClamping)
{
    // The product with 100 is taken in double before rounding: 0.125 gives exactly 12.5 and goes
    // up to 13, while 0.575 gives a little under 57.5 and goes down to 57. Minus zero loses its
    // sign, NaN reads as 0, and results too large for a 64-bit integer stop at its limits.
    const struct
    {
        double fraction;
        const char* text;
    } cases[] = {
        { 0.285, "28%" }, // 28.499999999999996
        { 0.125, "13%" },
        { 0.575, "57%" },
        { 0.005, "1%" },
        { 0.999, "100%" },
        { 0.0, "0%" },
        { -0.0, "0%" },
        { 1.0, "100%" },
        { 1.5, "150%" },
        { -0.2, "-20%" },
        { -0.005, "-1%" },
        { 0.4, "40%" },
        { std::numeric_limits<double>::quiet_NaN(), "0%" },
        { std::numeric_limits<double>::infinity(), "9223372036854775807%" },
        { -std::numeric_limits<double>::infinity(), "-9223372036854775808%" },
        { 1e300, "9223372036854775807%" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(PresetSummary::percent(c.fraction), QString::fromUtf8(c.text)) << c.fraction;
}

TEST(PresetSummaryLines, EachPartInItsOrderAndTheEmptyCases)
{
    const QString key = QStringLiteral("K");
    const std::map<QString, QString> names { { key, QStringLiteral("Left monitor") } };
    // An entry whose values are all empty adds no line, so alone it reads like a preset without
    // displays. A volume of 0.0 is still a set value and gets its line, unlike an empty optional.
    // An input source is mentioned without its number: 0x0f and 0x11 read the same.
    const struct
    {
        std::map<QString, PresetValues> values;
        std::optional<double> systemVolume;
        QStringList expected;
    } cases[] = {
        { {}, {}, { QStringLiteral("Sets nothing yet. Edit it to choose levels.") } },
        { { { key, {} } }, {}, { QStringLiteral("Sets nothing yet. Edit it to choose levels.") } },
        { {}, 0.4, { QStringLiteral("Output in use: volume 40%") } },
        { {}, 0.0, { QStringLiteral("Output in use: volume 0%") } },
        { { { key, {} } }, 0.3, { QStringLiteral("Output in use: volume 30%") } },
        { { { key, { 0.85, 0.5, {}, true, {} } } }, {},
            { QStringLiteral("Left monitor: brightness 85%, contrast 50%, speakers muted") } },
        { { { key, { {}, {}, {}, true, {} } } }, {}, { QStringLiteral("Left monitor: speakers muted") } },
        { { { key, { {}, {}, {}, {}, 0x0f } } }, {}, { QStringLiteral("Left monitor: input switched") } },
        { { { key, { 0.1, 0.2, 0.3, true, 0x11 } } }, {},
            { QStringLiteral("Left monitor: brightness 10%, contrast 20%, speakers 30%, speakers muted, "
                             "input switched") } },
        // A stored false turns the speakers back on when applied.
        { { { key, { {}, {}, {}, false, {} } } }, {}, { QStringLiteral("Left monitor: speakers unmuted") } },
    };
    for (const auto& c : cases)
        EXPECT_EQ(linesWith(presetOf(c.values, c.systemVolume), names), c.expected)
            << c.expected.join('|').toStdString();
}

TEST(PresetSummaryLines, DisplaysInCodePointOrderOfComposedNamesAndTheOutputLast)
{
    // Keys whose order differs from the names'. The decomposed "É" sorts as the composed U+00C9, after
    // every ASCII letter; U+1F600 sorts after U+FF21 though its UTF-16 surrogates come before it.
    const std::map<QString, QString> names {
        { QStringLiteral("a"), QStringLiteral("desk screen") },
        { QStringLiteral("b"), QStringLiteral("Right monitor") },
        { QStringLiteral("c"), QStringLiteral("Left monitor") },
        { QStringLiteral("d"), QStringLiteral("Zeta") },
        { QStringLiteral("e"),
            QString::fromUtf8("E\xCC\x81"
                              "cran") },
        { QStringLiteral("f"), QString::fromUtf8("\xF0\x9F\x98\x80 room") },
        { QStringLiteral("g"), QString::fromUtf8("\xEF\xBC\xA1 wide") },
    };
    std::map<QString, PresetValues> values;
    for (const auto& [key, name] : names)
        values[key] = { 0.5, {}, {}, {}, {} };
    // The map hands the displays over in key order, a to g, so the expected order can come only
    // from sorting by name.
    const QStringList lines = linesWith(presetOf(values, 0.25), names);
    // The accented name is expected in its decomposed form, so composing serves the comparison and
    // must not alter the text shown. Its literal is split because the c that follows would
    // otherwise be read as another hex digit of the escape.
    const QStringList expected {
        QStringLiteral("Left monitor: brightness 50%"),
        QStringLiteral("Right monitor: brightness 50%"),
        QStringLiteral("Zeta: brightness 50%"),
        QStringLiteral("desk screen: brightness 50%"),
        QString::fromUtf8("E\xCC\x81"
                          "cran: brightness 50%"),
        QString::fromUtf8("\xEF\xBC\xA1 wide: brightness 50%"),
        QString::fromUtf8("\xF0\x9F\x98\x80 room: brightness 50%"),
        QStringLiteral("Output in use: volume 25%"),
    };
    EXPECT_EQ(lines, expected);
}

TEST(PresetSummaryLines, DisplaysNotConnectedAreListedUnderTheirSavedOrStandInName)
{
    const std::map<QString, QString> names { { QStringLiteral("saved"), QStringLiteral("Studio 27") } };
    // Both unknown keys resolve to the same name, yet they must stay two lines. Their order
    // between themselves is left open; they differ in that one sets brightness and the other
    // contrast.
    const Preset preset = presetOf({ { QStringLiteral("saved"), { 0.7, {}, {}, {}, {} } },
        { QStringLiteral("unknown1"), { 0.2, {}, {}, {}, {} } },
        { QStringLiteral("unknown2"), { {}, 0.3, {}, {}, {} } } });
    const QStringList lines = linesWith(preset, names);
    ASSERT_EQ(lines.size(), 3);
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("A display seen before: ")));
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("A display seen before: ")));
    EXPECT_NE(lines[0], lines[1]);
    EXPECT_EQ(lines[2], QStringLiteral("Studio 27: brightness 70%"));
}

} // namespace
} // namespace Lumivane
