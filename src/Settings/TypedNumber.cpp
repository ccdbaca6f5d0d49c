/*
 * Trims typed text and parses it with the C library. Trimming comes first, because decimal()
 * refuses a blank at either end.
 */
#include "TypedNumber.h"

#include <QByteArray>
#include <cstdlib>
#include <locale.h>
#include <memory>
#include <type_traits>

namespace Lumivane::TypedNumber {

namespace {

bool isBlank(QChar c)
{
    return c == QLatin1Char('\t') || c.category() == QChar::Separator_Space;
}

struct LocaleFree
{
    void operator()(locale_t locale) const { freelocale(locale); }
};

} // namespace

QString trimmed(const QString& text)
{
    qsizetype from = 0;
    qsizetype to = text.size();
    while (from < to && isBlank(text[from]))
        ++from;
    while (to > from && isBlank(text[to - 1]))
        --to;
    return text.mid(from, to - from);
}

std::optional<double> decimal(const QString& text)
{
    // strtod_l would skip leading white space by itself, so it is refused here.
    if (text.isEmpty() || text.front().isSpace())
        return std::nullopt;
    const QByteArray bytes = text.toUtf8();
    const std::unique_ptr<std::remove_pointer_t<locale_t>, LocaleFree> c(
        newlocale(LC_ALL_MASK, "C", locale_t(0)));
    if (!c)
        return std::nullopt;
    char* end = nullptr;
    // Reading stops at the first character that does not fit: "1,5" ends at the comma and is
    // refused. "1e999" overflows to infinity and is returned, so the caller checks for finite
    // values.
    const double value = strtod_l(bytes.constData(), &end, c.get());
    // An embedded NUL stops the reading short, so it fails too.
    if (end != bytes.constData() + bytes.size())
        return std::nullopt;
    return value;
}

} // namespace Lumivane::TypedNumber
