/*
 * Checks that a monitor's name is taken from ELD data in both of its forms: the binary block,
 * through Eld::monitorName, and the driver's text page, through Eld::parseProcEntry and then the
 * entry's name(). makeEld builds a well-formed block, which the cases distort by version, name
 * length or truncation. Input without a usable name has to give nullopt, not an empty string.
 */
#include "Platform/Linux/Eld.h"

#include <gtest/gtest.h>

using namespace Lumivane;

namespace {

// A baseline ELD block as a graphics driver builds it: header, baseline fields, the name, one short
// audio descriptor (two-channel PCM) and padding to whole 4-byte words.
QByteArray makeEld(const QByteArray& name, int version = 2, std::optional<int> nameLength = {})
{
    // Twenty fixed bytes precede the name. "Vantage 27" is 10 bytes long, so with the 3-byte
    // descriptor the block has 33 bytes and is padded to 36.
    QByteArray eld(20, '\0');
    // The version fills the upper five bits: 2 gives 0x10.
    eld[0] = char(version << 3);
    // The name's length has the lower five bits, and the mask keeps a larger value from running
    // into the upper three.
    eld[4] = char((3 << 5) | (nameLength.value_or(int(name.size())) & 0x1f));
    // The count of audio descriptors, in the upper four bits. It has to agree with the single
    // descriptor appended below.
    eld[5] = char(1 << 4);
    eld[7] = 0x01;
    eld[16] = 0x10;
    eld[17] = char(0xAC);
    eld.append(name);
    eld.append(QByteArray::fromHex("090707"));
    while (eld.size() % 4 != 0)
        eld.append('\0');
    // Set last, because it counts the 4-byte words after the 4-byte header, padding included: (36
    // - 4) / 4 = 8.
    eld[2] = char((eld.size() - 4) / 4);
    return eld;
}

} // namespace

TEST(EldTest, ReadsTheMonitorNameOfTheBaselineBlock)
{
    struct Case
    {
        const char* what;
        QByteArray eld;
        std::optional<QString> name;
    };
    const QByteArray sixteen("ABCDEFGHIJKLMNOP");
    // Cut to 25 bytes, a block holds 5 of the name's 10. The "Solo" array states its size because
    // the text constructor would stop at the first zero. In the garbage case the version bits read
    // 31, which is accepted, so the block fails on its name length, also 31 and above the limit of
    // 16.
    const std::vector<Case> cases {
        { "a monitor", makeEld("Vantage 27"), QStringLiteral("Vantage 27") },
        { "made up in part", makeEld("Office 24", 31), QStringLiteral("Office 24") },
        { "the longest name", makeEld(sixteen), QString::fromLatin1(sixteen) },
        { "white space at the ends", makeEld(" Office 24  "), QStringLiteral("Office 24") },
        { "a name cut short by a zero", makeEld(QByteArray("Solo\0\0\0\0", 8)), QStringLiteral("Solo") },
        { "no name", makeEld(""), std::nullopt },
        { "a name of spaces", makeEld("    "), std::nullopt },
        { "a reserved name length", makeEld(sixteen + "Q"), std::nullopt },
        { "a name beyond the data", makeEld("Vantage 27").first(25), std::nullopt },
        { "an unknown version", makeEld("Vantage 27", 1), std::nullopt },
        { "nothing plugged in", QByteArray(), std::nullopt },
        { "zeros", QByteArray(128, '\0'), std::nullopt },
        { "shorter than the fixed fields", makeEld("Vantage 27").first(19), std::nullopt },
        { "garbage", QByteArray(64, char(0xff)), std::nullopt },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Eld::monitorName(c.eld), c.name);
    }
}

TEST(EldTest, ReadsTheDriversTextPage)
{
    struct Case
    {
        const char* what;
        QByteArray text;
        // What the page says line by line, even where its flags contradict each other.
        Eld::ProcEntry entry;
        // What name() makes of the entry: a name needs both flags set and text that is not empty.
        std::optional<QString> name;
    };
    const QByteArray plugged = "monitor_present\t\t1\n"
                               "eld_valid\t\t1\n"
                               "codec_pin_nid\t\t0x5\n"
                               "codec_dev_id\t\t0x0\n"
                               "monitor_name\t\tVantage 27\n"
                               "connection_type\t\tDisplayPort\n"
                               "eld_version\t\t[0x2] CEA-861D or below\n"
                               "sad0_coding_type\t[0x1] LPCM\n";
    // Keys have to match whole, so "monitor_present_x" leaves the flag false. Tabs and spaces both
    // separate key and value. A stale name stays in the entry, but name() withholds it once the
    // monitor is gone.
    const std::vector<Case> cases {
        { "a monitor", plugged, { true, true, QStringLiteral("Vantage 27") }, QStringLiteral("Vantage 27") },
        { "nothing plugged in", "monitor_present\t\t0\neld_valid\t\t0\ncodec_pin_nid\t\t0x6\n",
            { false, false, {} }, std::nullopt },
        { "plugged in without valid data", "monitor_present\t\t1\neld_valid\t\t0\n", { true, false, {} },
            std::nullopt },
        { "valid data of a monitor that went", "monitor_present\t\t0\neld_valid\t\t1\nmonitor_name\t\tSolo\n",
            { false, true, QStringLiteral("Solo") }, std::nullopt },
        { "an empty name", "monitor_present\t\t1\neld_valid\t\t1\nmonitor_name\t\t\n", { true, true, {} },
            std::nullopt },
        { "spaces around the name", "monitor_present 1\neld_valid 1\nmonitor_name \t Office 24  \n",
            { true, true, QStringLiteral("Office 24") }, QStringLiteral("Office 24") },
        { "a key that only begins like one", "monitor_present_x\t1\neld_valid\t1\nmonitor_name\tSolo\n",
            { false, true, QStringLiteral("Solo") }, std::nullopt },
        { "garbage", QByteArray("\x01\x02\xff\n\n\t\t\n", 8), {}, std::nullopt },
        { "nothing", QByteArray(), {}, std::nullopt },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Eld::ProcEntry entry = Eld::parseProcEntry(c.text);
        EXPECT_EQ(entry, c.entry);
        EXPECT_EQ(entry.name(), c.name);
    }
}
