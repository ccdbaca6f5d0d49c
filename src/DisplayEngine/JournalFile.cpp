#include "JournalFile.h"

#include "JSONObjectFile.h"

#include <QJsonObject>
#include <limits>
#include <optional>

namespace Lumivane::JournalFile {

namespace {

// A journal names a handful of displays; anything far larger is not ours, and reading it whole, or
// acting on every member, would stall the launch.
constexpr qint64 maximumSize = 64 * 1024;

// The display number that a member name spells: decimal digits after an optional sign, within 32 bits.
std::optional<std::uint32_t> parseDisplayNumber(QStringView name)
{
    bool negative = false;
    if (!name.isEmpty() && (name.front() == u'+' || name.front() == u'-')) {
        negative = name.front() == u'-';
        name = name.mid(1);
    }
    if (name.isEmpty())
        return std::nullopt;
    std::uint64_t value = 0;
    for (const QChar c : name) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
        value = value * 10 + static_cast<std::uint64_t>(c.unicode() - u'0');
        if (value > std::numeric_limits<std::uint32_t>::max())
            return std::nullopt;
    }
    // "-0" is zero; any other negative number is no display.
    if (negative && value != 0)
        return std::nullopt;
    return static_cast<std::uint32_t>(value);
}

} // namespace

void write(const Factors& factors, const QString& path)
{
    QJsonObject object;
    for (const auto& [display, factor] : factors)
        object.insert(QString::number(display), factor);
    // It lives among the user's private files.
    JSONObjectFile::write(object, path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

Factors read(const QString& path)
{
    const std::optional<QJsonObject> object = JSONObjectFile::read(path, maximumSize);
    if (!object)
        return {};
    Factors factors;
    for (auto it = object->begin(); it != object->end(); ++it) {
        // One value that is not a number makes the whole object unreadable.
        if (!it.value().isDouble())
            return {};
        if (const auto display = parseDisplayNumber(it.key()))
            factors.insert_or_assign(*display, it.value().toDouble());
    }
    return factors;
}

} // namespace Lumivane::JournalFile
