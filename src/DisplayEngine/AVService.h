#pragma once

#include "DDCRoute.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <vector>

namespace Lumivane {

class AVServiceDirectory;
class Clock;
class I2CLink;
struct AVServiceEntry;

// The external monitors' DDC/CI services as the platform's directory finds them, and the facts
// about the machine that explain a display without one.
namespace AVService {

struct ExternalService
{
    QString registryPath;
    std::shared_ptr<I2CLink> service;
    DDCRoute route;
};

// The platform's I2C calls are there.
bool isAvailable(const AVServiceDirectory& directory);
// "available", or why monitors cannot be reached.
QString isAvailableDescription(const AVServiceDirectory& directory);
// The machine can reach external monitors' buses at all.
bool isAppleSilicon(const AVServiceDirectory& directory);
// Any service sits behind the built-in HDMI-port bridge; asked afresh every time.
bool hasHDMIBridge(const AVServiceDirectory& directory);

// The external services that have a link, in the directory's order; empty when the I2C calls are
// missing.
std::vector<ExternalService> externalServices(const AVServiceDirectory& directory);
DDCRoute route(const AVServiceEntry& entry);

// Diagnostic: tries the variants of a Get VCP Feature request for `code` on every external service and
// reports one line per step. Blocks the calling thread for about two seconds per service.
QStringList sweepGet(const AVServiceDirectory& directory, Clock& clock, std::uint8_t code);

} // namespace AVService

} // namespace Lumivane
