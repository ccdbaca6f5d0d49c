/*
 * Parses six hex digits into a colour by trimming the ends, dropping one "#" and shifting the
 * digits into a single number.
 */
#include "HexColor.h"

namespace Lumivane {

namespace {

bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t';
}

int hexDigit(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    return -1;
}

} // namespace

std::optional<QColor> hexColor(QStringView text)
{
    while (!text.isEmpty() && isBlank(text.front()))
        text = text.mid(1);
    while (!text.isEmpty() && isBlank(text.back()))
        text.chop(1);
    if (text.startsWith(u'#'))
        text = text.mid(1);
    // Checked after the "#" is gone, so a second "#" or a blank behind the first makes the text
    // too long and is refused.
    if (text.size() != 6)
        return std::nullopt;

    unsigned value = 0;
    for (const QChar c : text) {
        const int digit = hexDigit(c);
        if (digit < 0)
            return std::nullopt;
        // Each digit moves the earlier ones up four bits: "FA8B10" ends as 0xFA8B10, which splits
        // into 250, 139 and 16.
        value = value << 4 | unsigned(digit);
    }
    return QColor::fromRgb(int(value >> 16 & 0xFF), int(value >> 8 & 0xFF), int(value & 0xFF));
}

} // namespace Lumivane
