/*
 * Pins down how a display identity is written as a key, compared, classed as streamed and carried
 * through JSON. The expected values stand in tables of literals, so a change to the key format
 * fails as a plain string comparison. One helper supplies a fixed identity that varies in its
 * ordinal alone, and another turns JSON text into the value that fromJson takes.
 */
#include "DisplayEngine/DisplayIdentity.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <gtest/gtest.h>
#include <limits>

using namespace Lumivane;

namespace {

// The same numbers appear in decimal in the JSON texts below: 0x10AC is 4268, 0xA0C4 is 41156 and
// 0x4C4A3233 is 1279930931. They have to change together.
DisplayIdentity monitor(int ordinal = 0)
{
    return { 0x10AC, 0xA0C4, 0x4C4A3233, QStringLiteral("DELL U2720Q"), false, ordinal };
}

QJsonValue parsed(const char* json)
{
    const QJsonDocument document = QJsonDocument::fromJson(json);
    // Text that doesn't parse gives a null document, which comes out here as an empty array and so
    // as a value that is no object.
    return document.isObject() ? QJsonValue(document.object()) : QJsonValue(document.array());
}

} // namespace

// The suffix is the ordinal plus one, left out at ordinal 0. Four and eight hex digits are minimum
// widths, so 0x12345 keeps all five. The largest int yields #2147483648, one more than a 32-bit
// int holds, so the sum needs a wider type.
TEST(DisplayIdentity, KeyNumbersIdenticalDisplaysFromTheSecondOn)
{
    struct Case
    {
        DisplayIdentity identity;
        const char* key;
    };
    const Case cases[] = {
        { { 0x0610, 1, 0, "Studio Display", false, 0 }, "0610-0001-00000000" },
        { monitor(0), "10AC-A0C4-4C4A3233" },
        { monitor(1), "10AC-A0C4-4C4A3233#2" },
        { monitor(2), "10AC-A0C4-4C4A3233#3" },
        { { 0x12345, 0xFFFFFFFF, 0xFFFFFFFF, "Virtual", false, 0 }, "12345-FFFFFFFF-FFFFFFFF" },
        { { 1, 2, 3, "", false, std::numeric_limits<int>::max() }, "0001-0002-00000003#2147483648" },
    };
    for (const auto& [identity, key] : cases)
        EXPECT_EQ(identity.key(), key) << key;
}

TEST(DisplayIdentity, NameTakesPartInEqualityButNotInTheKey)
{
    DisplayIdentity renamed = monitor();
    renamed.name = QStringLiteral("Desk monitor");
    EXPECT_NE(renamed, monitor());
    EXPECT_EQ(renamed.key(), monitor().key());

    const QHash<DisplayIdentity, int> byIdentity { { monitor(0), 0 }, { monitor(1), 1 } };
    EXPECT_EQ(byIdentity.value(monitor(1), -1), 1);
    // The key is the same, but the hash compares whole identities, so another name means another
    // entry.
    EXPECT_FALSE(byIdentity.contains(renamed));
}

// Either number above 0xFFFF is enough, yet a built-in panel doesn't count as streamed even when
// both are.
TEST(DisplayIdentity, StreamedDisplaysHaveNumbersBeyondSixteenBits)
{
    struct Case
    {
        std::uint32_t vendor;
        std::uint32_t model;
        bool isBuiltIn;
        bool isStreamed;
    };
    const Case cases[] = {
        { 0x10AC, 0xA0C4, false, false },
        { 0xFFFF, 0xFFFF, false, false },
        { 0x10000, 0x0001, false, true },
        { 0x0610, 0x10000, false, true },
        { 0x10000, 0x10000, true, false },
    };
    for (const auto& c : cases) {
        const DisplayIdentity identity { c.vendor, c.model, 0, "", c.isBuiltIn, 0 };
        EXPECT_EQ(identity.isStreamed(), c.isStreamed) << identity.key().toStdString() << " " << c.isBuiltIn;
    }
}

TEST(DisplayIdentity, JsonRoundTripKeepsEveryField)
{
    // 0xFFFFFFFF is beyond a signed 32-bit int, so reading the vendor back through one would lose
    // it.
    for (const auto& identity :
        { monitor(0), monitor(1), DisplayIdentity { 0xFFFFFFFF, 0, 0, "", true, 0 } }) {
        const QJsonObject json = identity.toJson();
        EXPECT_EQ(json.size(), 6);
        // The default of -1 tells a missing entry from a stored ordinal of 0.
        EXPECT_EQ(json.value("ordinal").toInt(-1), identity.ordinal);
        EXPECT_EQ(DisplayIdentity::fromJson(json), identity) << identity.key().toStdString();
    }
}

TEST(DisplayIdentity, JsonWithoutOrdinalReadsAsTheOnlyOne)
{
    const auto absent = DisplayIdentity::fromJson(parsed(
        R"({"vendor":4268,"model":41156,"serial":1279930931,"name":"DELL U2720Q","isBuiltIn":false})"));
    EXPECT_EQ(absent, monitor(0));
    // A null ordinal counts as absent, whereas a null name makes the whole object unreadable, as
    // the next test shows.
    const auto null = DisplayIdentity::fromJson(parsed(
        R"({"vendor":4268,"model":41156,"serial":1279930931,"name":"DELL U2720Q","isBuiltIn":false,"ordinal":null})"));
    EXPECT_EQ(null, monitor(0));
}

// Most objects here spoil a single field, so a failure points to the check that went missing.
// 4294967296 is the first value past 32 unsigned bits, and 1e12 is too large for an int ordinal.
TEST(DisplayIdentity, BadJsonReadsAsNothing)
{
    const char* cases[] = {
        "[]",
        "{}",
        R"({"vendor":4268,"model":41156,"serial":0,"isBuiltIn":false})",
        R"({"vendor":4268,"model":41156,"serial":0,"name":null,"isBuiltIn":false})",
        R"({"vendor":4268,"model":41156,"serial":0,"name":"A"})",
        R"({"vendor":"4268","model":41156,"serial":0,"name":"A","isBuiltIn":false})",
        R"({"vendor":-1,"model":41156,"serial":0,"name":"A","isBuiltIn":false})",
        R"({"vendor":4294967296,"model":41156,"serial":0,"name":"A","isBuiltIn":false})",
        R"({"vendor":4268.5,"model":41156,"serial":0,"name":"A","isBuiltIn":false})",
        R"({"vendor":4268,"model":1e400,"serial":0,"name":"A","isBuiltIn":false})",
        R"({"vendor":4268,"model":41156,"serial":0,"name":"A","isBuiltIn":0})",
        R"({"vendor":4268,"model":41156,"serial":0,"name":"A","isBuiltIn":false,"ordinal":"1"})",
        R"({"vendor":4268,"model":41156,"serial":0,"name":"A","isBuiltIn":false,"ordinal":1e12})",
    };
    for (const char* json : cases)
        EXPECT_EQ(DisplayIdentity::fromJson(parsed(json)), std::nullopt) << json;
    EXPECT_EQ(DisplayIdentity::fromJson(QJsonValue()), std::nullopt);
    EXPECT_EQ(DisplayIdentity::fromJson(QJsonValue("10AC-A0C4-4C4A3233")), std::nullopt);
}
