/*
 * Turns input codes into names and icons, reads the inputs a monitor declares in its capabilities
 * string, and builds the list offered to the user in either numbering. parse() yields standard
 * codes; choices() takes such a list, translates it for LG's command where needed and names each
 * code through named(). The tables are function-local statics, built on first use and handed out
 * by const reference, so callers share one copy.
 */
#include "InputSource.h"

#include <QSet>

namespace Lumivane {

namespace {

// A piece of an input list as a hexadecimal number that fits 16 bits. The text is upper case already.
std::optional<InputSource::Code> hexCode(QStringView piece)
{
    if (piece.isEmpty())
        return std::nullopt;
    std::uint32_t value = 0;
    for (const QChar c : piece) {
        int digit = -1;
        if (c >= u'0' && c <= u'9')
            digit = c.unicode() - u'0';
        else if (c >= u'A' && c <= u'F')
            digit = c.unicode() - u'A' + 10;
        if (digit < 0)
            return std::nullopt;
        value = value * 16 + std::uint32_t(digit);
        // Checked after each digit, so value is at most 0xFFFF before the next multiplication and
        // cannot overflow 32 bits.
        if (value > 0xFFFF)
            return std::nullopt;
    }
    return InputSource::Code(value);
}

// A match counts at the very start of the view, or after a space or a parenthesis. The closing one
// covers strings that put no space between entries, as in 14(05)60(11 12).
bool opensInputList(QStringView text, qsizetype at)
{
    if (at == 0)
        return true;
    const QChar before = text[at - 1];
    return before == u' ' || before == u'(' || before == u')';
}

} // namespace

QString InputSource::symbol() const
{
    // Goes by how the name begins, so numbered inputs share an icon: HDMI 1 and HDMI 4 both give
    // tv. A fallback name such as Input 1A gets the generic icon at the end.
    const QString lower = name.toLower();
    if (lower.startsWith(u"hdmi"))
        return QStringLiteral("tv");
    if (lower.startsWith(u"usb-c") || lower.startsWith(u"thunderbolt"))
        return QStringLiteral("cable.connector");
    if (lower.startsWith(u"displayport"))
        return QStringLiteral("rectangle.connected.to.line.below");
    return QStringLiteral("rectangle.on.rectangle");
}

const QMap<InputSource::Code, QString>& InputSource::standardNames()
{
    static const QMap<Code, QString> names {
        { 0x01, QStringLiteral("VGA 1") },
        { 0x02, QStringLiteral("VGA 2") },
        { 0x03, QStringLiteral("DVI 1") },
        { 0x04, QStringLiteral("DVI 2") },
        { 0x05, QStringLiteral("Composite 1") },
        { 0x06, QStringLiteral("Composite 2") },
        { 0x07, QStringLiteral("S-Video 1") },
        { 0x08, QStringLiteral("S-Video 2") },
        { 0x09, QStringLiteral("Tuner 1") },
        { 0x0A, QStringLiteral("Tuner 2") },
        { 0x0B, QStringLiteral("Tuner 3") },
        { 0x0C, QStringLiteral("Component 1") },
        { 0x0D, QStringLiteral("Component 2") },
        { 0x0E, QStringLiteral("Component 3") },
        { 0x0F, QStringLiteral("DisplayPort 1") },
        { 0x10, QStringLiteral("DisplayPort 2") },
        { 0x11, QStringLiteral("HDMI 1") },
        { 0x12, QStringLiteral("HDMI 2") },
        { 0x13, QStringLiteral("HDMI 3") },
        { 0x14, QStringLiteral("HDMI 4") },
        { 0x19, QStringLiteral("Thunderbolt") },
        { 0x1B, QStringLiteral("USB-C") },
        { 0x1C, QStringLiteral("USB-C 2") },
    };
    return names;
}

const QMap<InputSource::Code, QString>& InputSource::lgNames()
{
    static const QMap<Code, QString> names {
        { 0xD0, QStringLiteral("DisplayPort 1") },
        { 0xD1, QStringLiteral("DisplayPort 2") },
        { 0xC0, QStringLiteral("DisplayPort 3") },
        { 0xC1, QStringLiteral("DisplayPort 4") },
        { 0x90, QStringLiteral("HDMI 1") },
        { 0x91, QStringLiteral("HDMI 2") },
        { 0x92, QStringLiteral("HDMI 3") },
        { 0x93, QStringLiteral("HDMI 4") },
        { 0xD2, QStringLiteral("USB-C") },
        { 0xD3, QStringLiteral("USB-C 2") },
        { 0xE0, QStringLiteral("Thunderbolt") },
        { 0xE1, QStringLiteral("Thunderbolt 2") },
    };
    return names;
}

const QMap<InputSource::Code, InputSource::Code>& InputSource::lgFromStandard()
{
    // Thunderbolt and USB-C both land on LG's USB-C input.
    static const QMap<Code, Code> codes {
        { 0x0F, 0xD0 },
        { 0x10, 0xD1 },
        { 0x11, 0x90 },
        { 0x12, 0x91 },
        { 0x13, 0x92 },
        { 0x14, 0x93 },
        { 0x1B, 0xD2 },
        { 0x19, 0xD2 },
        { 0x1C, 0xD3 },
    };
    return codes;
}

const QMap<InputSource::Code, InputSource::Code>& InputSource::standardFromLG()
{
    // Not a plain inverse of lgFromStandard(): 0xD2 has two standard codes there and comes back as
    // 0x1B, so 0x19 does not survive a round trip. 0xC0, 0xC1, 0xE0 and 0xE1 have no entry.
    static const QMap<Code, Code> codes {
        { 0xD0, 0x0F },
        { 0xD1, 0x10 },
        { 0x90, 0x11 },
        { 0x91, 0x12 },
        { 0x92, 0x13 },
        { 0x93, 0x14 },
        { 0xD2, 0x1B },
        { 0xD3, 0x1C },
    };
    return codes;
}

const QList<InputSource::Code>& InputSource::commonStandard()
{
    static const QList<Code> codes { 0x0F, 0x10, 0x11, 0x12, 0x1B };
    return codes;
}

const QList<InputSource::Code>& InputSource::commonLG()
{
    // The inputs of commonStandard() in the same order, as lgFromStandard() translates them; a
    // change to one list belongs in the other too.
    static const QList<Code> codes { 0xD0, 0xD1, 0x90, 0x91, 0xD2 };
    return codes;
}

InputSource InputSource::named(Code code, InputCommand command)
{
    const auto& names = command == InputCommand::lg ? lgNames() : standardNames();
    const auto found = names.constFind(code);
    if (found != names.cend())
        return { code, *found };
    return { code, QString::asprintf("Input %02X", unsigned(code)) };
}

InputSource::Code InputSource::codeFor(Code code, InputCommand command)
{
    // command is the numbering wanted, so the lookup expects a code from the other one. The two
    // maps have no key in common, so a code already in the wanted numbering passes through: with
    // lg, 0x11 becomes 0x90 and 0x90 stays 0x90.
    const auto& map = command == InputCommand::lg ? lgFromStandard() : standardFromLG();
    return map.value(code, code);
}

InputSource::Code InputSource::current(std::uint16_t reported, InputCommand command)
{
    // Monitors report the input in the low byte; some set flags in the high one.
    const Code low = reported & 0xFF;
    // A reported 0x0111 is cut to 0x11, which LG's numbering turns into 0x90.
    if (command == InputCommand::lg)
        return lgFromStandard().value(low, low);
    return low;
}

std::optional<QList<InputSource::Code>> InputSource::parse(const QString& capabilities)
{
    // The searches below and hexCode() expect capitals. The views that follow point into text, so
    // it has to live until the codes are read.
    const QString text = capabilities.toUpper();
    const qsizetype vcpAt = text.indexOf(u"VCP(");
    if (vcpAt < 0)
        return std::nullopt;
    const QStringView rest = QStringView(text).mid(vcpAt + 4);

    // "60(" only counts where it starts a token: E60( or 160( belong to other codes.
    qsizetype listAt = -1;
    for (qsizetype from = 0;;) {
        const qsizetype at = rest.indexOf(u"60(", from);
        if (at < 0)
            return std::nullopt;
        if (opensInputList(rest, at)) {
            listAt = at + 3;
            break;
        }
        // Moves past the rejected match; otherwise the search would find the same one forever.
        from = at + 3;
    }
    const qsizetype listEnd = rest.indexOf(u')', listAt);
    if (listEnd < 0)
        return std::nullopt;

    QList<Code> codes;
    const auto pieces = rest.sliced(listAt, listEnd - listAt).split(u' ', Qt::SkipEmptyParts);
    for (const QStringView piece : pieces) {
        // Some monitors run the codes together, as in 0F11.
        if (piece.size() >= 4 && piece.size() % 2 == 0) {
            // Each pair is judged on its own: one that is not hexadecimal is dropped and the
            // others are kept.
            for (qsizetype at = 0; at < piece.size(); at += 2) {
                if (const auto code = hexCode(piece.sliced(at, 2)))
                    codes.append(*code);
            }
        } else if (const auto code = hexCode(piece)) {
            codes.append(*code);
        }
    }
    // An empty list, or one with nothing readable in it, counts as no declaration.
    if (codes.isEmpty())
        return std::nullopt;
    return codes;
}

QList<InputSource> InputSource::choices(const std::optional<QList<Code>>& codes, InputCommand command)
{
    QList<InputSource> result;
    if (command == InputCommand::standard) {
        // Declared codes keep their order and any duplicates.
        const QList<Code>& listed = codes && !codes->isEmpty() ? *codes : commonStandard();
        for (const Code code : listed)
            result.append(named(code, command));
        return result;
    }

    // Standard codes can share an LG input, so each input is offered once, at its first place:
    // 0x11, 0x1B, 0x19 and 0x01 give 0x90 and 0xD2, the third being a repeat and the last having
    // no LG counterpart.
    QSet<Code> seen;
    if (codes) {
        for (const Code code : *codes) {
            const auto translated = lgFromStandard().constFind(code);
            if (translated == lgFromStandard().cend() || seen.contains(*translated))
                continue;
            seen.insert(*translated);
            result.append(named(*translated, command));
        }
    }
    // Also reached when codes were given but none translates, as with 0x01 alone, so the menu is
    // never empty.
    if (result.isEmpty()) {
        for (const Code code : commonLG())
            result.append(named(code, command));
    }
    return result;
}

} // namespace Lumivane
