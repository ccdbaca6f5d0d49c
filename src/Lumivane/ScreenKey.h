#pragma once

#include <QByteArray>
#include <QString>

class QScreen;

namespace Lumivane {

// The name a screen's remembered window places are kept under: a hash of its display's EDID, so it
// follows the monitor from port to port and tells two monitors of one model apart by their serials.
namespace ScreenKey {

// An EDID's key, shaped like a UUID; empty for an empty EDID.
QString fromEDID(const QByteArray& edid);

// The EDID of the DRM connector whose name is the screen's output name, under `drmRoot`; empty when
// none is found. X servers name some outputs without the kernel's "-A" ("HDMI-1" for "HDMI-A-1").
QByteArray edidOf(const QString& outputName, const QString& drmRoot = QStringLiteral("/sys/class/drm"));

// The screen's key: its EDID's, else "display-" and its output name.
QString of(const QScreen* screen);

} // namespace ScreenKey

} // namespace Lumivane
