#pragma once

#include "UpdateItem.h"

#include <QByteArray>
#include <QList>
#include <optional>

namespace Lumivane {

// The release feed: a JSON object whose "items" array lists releases, each
//   {"version", "displayVersion", "pubDate" (ISO 8601), "minimumSystemVersion", "maximumSystemVersion",
//    "releaseNotesURL", "fullReleaseNotesURL", "description",
//    "enclosure": {"url", "length", "sha256" (hex), "signature" (base64)}}
// where only the enclosure is required. Unknown members are ignored.
namespace UpdateFeed {

// No release of ours comes near this; a feed that says more is not one of ours.
constexpr qint64 maxArchiveBytes = qint64(1) << 30;

// The items in feed order; none when the document is not such a feed, an item's enclosure is not whole
// (an address, a positive length up to maxArchiveBytes, a 32-byte digest and a 64-byte signature) or a
// version holds anything but ASCII letters, digits, dots, dashes and plus.
std::optional<QList<UpdateItem>> parse(const QByteArray& document);
// The feed document that lists these items; parse() gives them back.
QByteArray document(const QList<UpdateItem>& items);

} // namespace UpdateFeed

} // namespace Lumivane
