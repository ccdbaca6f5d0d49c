#include "Eld.h"

#include <QByteArray>
#include <QList>

namespace Lumivane::Eld {

namespace {

// The header block: the version in the top five bits of byte 0. Version 2 is the baseline layout of
// CEA-861-D and later; 31 marks data the driver made up in part, which keeps the same layout.
constexpr int versionByte = 0;
constexpr int versionShift = 3;
constexpr quint8 versionCea861D = 2;
constexpr quint8 versionPartial = 31;
// The baseline block: the monitor name's length in the low five bits of byte 4, at most 16, and the
// name itself from byte 20 on.
constexpr int nameLengthByte = 4;
constexpr quint8 nameLengthMask = 0x1f;
constexpr int maxNameLength = 16;
constexpr int nameOffset = 20;

std::optional<QString> nonEmpty(const QString& text)
{
    const QString trimmed = text.trimmed();
    return trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed);
}

} // namespace

std::optional<QString> monitorName(QByteArrayView eld)
{
    if (eld.size() < nameOffset)
        return std::nullopt;
    const quint8 version = quint8(eld[versionByte]) >> versionShift;
    if (version != versionCea861D && version != versionPartial)
        return std::nullopt;
    const int length = quint8(eld[nameLengthByte]) & nameLengthMask;
    if (length > maxNameLength || nameOffset + length > eld.size())
        return std::nullopt;
    QByteArrayView name = eld.sliced(nameOffset, length);
    if (const qsizetype end = name.indexOf('\0'); end >= 0)
        name = name.first(end);
    // The name is the monitor's own EDID text, which is ASCII; Latin-1 keeps any stray byte as one letter.
    return nonEmpty(QString::fromLatin1(name));
}

std::optional<QString> ProcEntry::name() const
{
    if (!monitorPresent || !eldValid)
        return std::nullopt;
    return nonEmpty(monitorName);
}

ProcEntry parseProcEntry(QByteArrayView text)
{
    // Lines of a key, white space and a value: "monitor_name\t\tOffice 24".
    ProcEntry entry;
    for (const QByteArray& line : QByteArray(text.data(), text.size()).split('\n')) {
        const QByteArray simplified = line.trimmed();
        qsizetype gap = 0;
        while (gap < simplified.size() && simplified[gap] != ' ' && simplified[gap] != '\t')
            ++gap;
        const QByteArray key = simplified.first(gap);
        const QByteArray value = simplified.sliced(gap).trimmed();
        if (key == "monitor_present")
            entry.monitorPresent = value == "1";
        else if (key == "eld_valid")
            entry.eldValid = value == "1";
        else if (key == "monitor_name")
            entry.monitorName = QString::fromLatin1(value);
    }
    return entry;
}

} // namespace Lumivane::Eld
