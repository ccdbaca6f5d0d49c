#pragma once

#include <QString>
#include <optional>

namespace Lumivane {

// N of a DRM connector's DDC adapter i2c-N: the one its "ddc" link names, or else an i2c-N child, which
// DisplayPort connectors have for their AUX channel. Nothing when the connector has neither, or is gone.
std::optional<int> drmDDCAdapter(const QString& connectorPath);

// The i2c-dev driver is loaded under root: its device class is registered, which holds whether or not
// udev has made the /dev nodes yet.
bool isI2CDevLoaded(const QString& root);

} // namespace Lumivane
