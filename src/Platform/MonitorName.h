#pragma once

#include <QByteArrayView>
#include <QString>
#include <optional>

namespace Lumivane::MonitorName {

// The monitor's name as its EDID gives it: the text of the base block's monitor name descriptors,
// joined in order. Nothing unless the bytes start with a whole base block that has the fixed header and a
// correct checksum, or when the descriptors hold no printable text.
std::optional<QString> fromEDID(QByteArrayView edid);

// A name as Qt 6.4 reads it from an EDID, without what Qt adds: it turns the line feed that ends a name
// shorter than its descriptor into a trailing "-". Such a name has at most a descriptor's 13 characters;
// a longer one, or one without the mark, is left as it is.
QString withoutReaderMark(const QString& name);

// The name the desktop shows for a screen: the EDID's own name when the screen's display has one, else
// the desktop's reading of it without the mark its reader adds.
QString shown(const QString& desktopName, const std::optional<QString>& edidName);

} // namespace Lumivane::MonitorName
