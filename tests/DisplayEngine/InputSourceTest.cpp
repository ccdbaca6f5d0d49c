/*
 * Checks how a monitor's input sources are found, named and numbered. InputSource::parse takes the
 * codes from a capabilities string, and choices turns them into the list offered for an
 * InputCommand, translating them when the command is LG's. The remaining tests cover the way back
 * from a reported value to a code, the names and symbols, and how the command is picked and stored
 * as JSON. Two numberings run through it: HDMI 1 is 0x11 in the standard one and 0x90 in LG's.
 */
#include "DisplayEngine/InputSource.h"

#include "DisplayEngine/InputCommand.h"

#include <QJsonValue>
#include <gtest/gtest.h>

using namespace Lumivane;

using Codes = QList<InputSource::Code>;

namespace {

// A codes value of nullopt means that no usable list was found, which parse keeps apart from a
// list with codes in it.
struct ParseCase
{
    const char* capabilities;
    std::optional<Codes> codes;
};

class InputSourceParse : public testing::TestWithParam<ParseCase>
{
};

Codes codesOf(const QList<InputSource>& sources)
{
    Codes codes;
    for (const auto& source : sources)
        codes.append(source.code);
    return codes;
}

QStringList namesOf(const QList<InputSource>& sources)
{
    QStringList names;
    for (const auto& source : sources)
        names.append(source.name);
    return names;
}

} // namespace

TEST_P(InputSourceParse, FindsTheInputListOfTheVcpGroup)
{
    const auto& [capabilities, codes] = GetParam();
    // The string is streamed into the failure message because the generated test names carry just
    // an index.
    EXPECT_EQ(InputSource::parse(QString::fromLatin1(capabilities)), codes) << capabilities;
}

// The list must be headed by 60 as a word of its own, so e60(01) is passed over. Codes may stand
// without a space: 0f11 is read as 0F and 11, while the three digits 0F1 give the one code F1.
// 12345 is above FFFF and is left out. Unreadable words are skipped among good ones, but a list
// with nothing else, like 60(ZZ), or one that is not closed gives nullopt.
INSTANTIATE_TEST_SUITE_P(Strings, InputSourceParse,
    testing::Values(
        ParseCase { "(prot(monitor)type(lcd)vcp(02 04 05 08 10 12 14(05 08 0B) 16 60(0F 11 12) 62 "
                    "D6(01 04))mccs_ver(2.1))",
            Codes { 0x0F, 0x11, 0x12 } },
        ParseCase { "vcp(60(0f11 12))", Codes { 0x0F, 0x11, 0x12 } },
        ParseCase { "vcp(e60(01) 60(11))", Codes { 0x11 } }, ParseCase { "vcp(10 12)", std::nullopt },
        ParseCase { "vcp(60(0F 11", std::nullopt }, ParseCase { "vcp(60(ZZ))", std::nullopt },
        ParseCase { "vcp(60(0F1 11))", Codes { 0xF1, 0x11 } },
        // No vcp group at all, though a 60 list stands in the text.
        ParseCase { "type(lcd) 60(0F)", std::nullopt },
        // Duplicates and unknown codes are kept; codes too large for 16 bits are skipped.
        ParseCase { "vcp(60(11 11 1F 12345 ZZ 0F))", Codes { 0x11, 0x11, 0x1F, 0x0F } },
        // A 60 list ends at its first closing parenthesis.
        ParseCase { "vcp(60(0F (11) 12))", Codes { 0x0F } }));

TEST(InputSource, ChoicesFollowTheCommand)
{
    struct Case
    {
        const char* what;
        std::optional<Codes> listed;
        InputCommand command;
        Codes codes;
        QStringList names;
    };
    // An empty list counts as nothing listed and brings the command's five defaults. For the
    // standard command a given list is kept as it is. For LG it is translated first: 0x19 and 0x1B
    // both become 0xD2, which is kept once at its first place, and 0x11 becomes 0x90. Codes
    // without a translation drop out, and if none is left the LG defaults return.
    const Case cases[] = {
        { "standard, nothing listed", std::nullopt, InputCommand::standard, { 0x0F, 0x10, 0x11, 0x12, 0x1B },
            { "DisplayPort 1", "DisplayPort 2", "HDMI 1", "HDMI 2", "USB-C" } },
        { "standard, empty list", Codes {}, InputCommand::standard, { 0x0F, 0x10, 0x11, 0x12, 0x1B },
            { "DisplayPort 1", "DisplayPort 2", "HDMI 1", "HDMI 2", "USB-C" } },
        { "standard, unknown code", Codes { 0x1F }, InputCommand::standard, { 0x1F }, { "Input 1F" } },
        { "standard, order and duplicates kept", Codes { 0x12, 0x03, 0x12 }, InputCommand::standard,
            { 0x12, 0x03, 0x12 }, { "HDMI 2", "DVI 1", "HDMI 2" } },
        { "lg, translated and deduplicated", Codes { 0x19, 0x1B, 0x11 }, InputCommand::lg, { 0xD2, 0x90 },
            { "USB-C", "HDMI 1" } },
        { "lg, nothing translatable", Codes { 0x01 }, InputCommand::lg, { 0xD0, 0xD1, 0x90, 0x91, 0xD2 },
            { "DisplayPort 1", "DisplayPort 2", "HDMI 1", "HDMI 2", "USB-C" } },
        { "lg, nothing listed", std::nullopt, InputCommand::lg, { 0xD0, 0xD1, 0x90, 0x91, 0xD2 },
            { "DisplayPort 1", "DisplayPort 2", "HDMI 1", "HDMI 2", "USB-C" } },
    };
    for (const auto& c : cases) {
        const auto choices = InputSource::choices(c.listed, c.command);
        EXPECT_EQ(codesOf(choices), c.codes) << c.what;
        EXPECT_EQ(namesOf(choices), c.names) << c.what;
    }
}

TEST(InputSource, NamesComeFromTheCommandsTable)
{
    EXPECT_EQ(InputSource::named(0x11, InputCommand::standard), (InputSource { 0x11, "HDMI 1" }));
    EXPECT_EQ(InputSource::named(0x90, InputCommand::lg), (InputSource { 0x90, "HDMI 1" }));
    // The same code has no name in the other table and falls back to its hex digits, at least two
    // of them: 0x5 gives "05", while 0x1234 keeps its four.
    EXPECT_EQ(InputSource::named(0x90, InputCommand::standard).name, "Input 90");
    EXPECT_EQ(InputSource::named(0x5, InputCommand::lg).name, "Input 05");
    EXPECT_EQ(InputSource::named(0x1234, InputCommand::standard).name, "Input 1234");
}

TEST(InputSource, CurrentTakesTheLowByteInTheCommandsNumbering)
{
    // Of 0x0211 the low byte 0x11 counts. For LG it is then translated to 0x90, so that it can be
    // matched against the codes choices returns.
    EXPECT_EQ(InputSource::current(0x0211, InputCommand::standard), 0x11);
    EXPECT_EQ(InputSource::current(0x0211, InputCommand::lg), 0x90);
    EXPECT_EQ(InputSource::current(0x0001, InputCommand::standard), 0x01);
    EXPECT_EQ(InputSource::current(0x0001, InputCommand::lg), 0x01);
}

TEST(InputSource, CodesTranslateBetweenNumberings)
{
    EXPECT_EQ(InputSource::codeFor(0x11, InputCommand::lg), 0x90);
    EXPECT_EQ(InputSource::codeFor(0x19, InputCommand::lg), 0xD2);
    EXPECT_EQ(InputSource::codeFor(0x90, InputCommand::standard), 0x11);
    // A code without a counterpart comes back unchanged here, whereas choices leaves such a code
    // out. As two standard codes lead to 0xD2, translating there and back need not return the code
    // it began with.
    EXPECT_EQ(InputSource::codeFor(0xC0, InputCommand::standard), 0xC0);
    EXPECT_EQ(InputSource::codeFor(0x01, InputCommand::lg), 0x01);
}

TEST(InputSource, SymbolFollowsTheName)
{
    const std::pair<const char*, const char*> cases[] = {
        { "HDMI 2", "tv" },
        { "USB-C 2", "cable.connector" },
        { "Thunderbolt", "cable.connector" },
        { "DisplayPort 1", "rectangle.connected.to.line.below" },
        { "VGA 1", "rectangle.on.rectangle" },
        { "Input 1F", "rectangle.on.rectangle" },
    };
    // The code is 0 throughout, so the symbol can come from the name alone. Names that fit no
    // known kind share one general symbol.
    for (const auto& [name, symbol] : cases)
        EXPECT_EQ((InputSource { 0, name }).symbol(), symbol) << name;
}

TEST(InputCommand, AutomaticPicksLGsOwnForLGMonitors)
{
    // 0x1E6D is the vendor number an LG monitor carries in its EDID. The choice changes both the
    // VCP code and the source byte, 0x50 in place of 0x51.
    EXPECT_EQ(InputCommand::automatic(0x1E6D), InputCommand::lg);
    EXPECT_EQ(InputCommand::automatic(0x10AC), InputCommand::standard);
    EXPECT_EQ(InputCommand(InputCommand::lg).vcp(), VCP::lgInputSource);
    EXPECT_EQ(InputCommand(InputCommand::lg).source(), 0x50);
    EXPECT_EQ(InputCommand(InputCommand::standard).vcp(), VCP::inputSource);
    EXPECT_EQ(InputCommand(InputCommand::standard).source(), 0x51);
}

TEST(InputCommand, CodesAsItsRawValue)
{
    // Going through allCases means that a command added there is checked for the round trip as
    // well.
    for (const auto value : InputCommand::allCases) {
        const InputCommand command(value);
        EXPECT_EQ(InputCommand::fromJson(command.toJson()), command);
    }
    EXPECT_EQ(InputCommand(InputCommand::lg).toJson(), QJsonValue("lg"));
    // The match is case-sensitive, and a value that is no known text gives nullopt instead of a
    // default command.
    EXPECT_EQ(InputCommand::fromJson(QJsonValue("LG")), std::nullopt);
    EXPECT_EQ(InputCommand::fromJson(QJsonValue(1)), std::nullopt);
}
