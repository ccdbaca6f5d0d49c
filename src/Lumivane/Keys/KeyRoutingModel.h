#pragma once

#include "KeyRoutingSnapshot.h"
#include "LumivaneCore/PresetLevel.h"

#include <QPointF>
#include <optional>

namespace Lumivane {

// What the key routing asks of the application model.
class KeyRoutingModel
{
public:
    virtual ~KeyRoutingModel() = default;

    // The settings, rows, screens and sound output the claims are made from, as they are now.
    virtual KeyRoutingSnapshot keyRoutingSnapshot() const = 0;
    virtual double keyStep() const = 0;
    virtual double fineStepDivisor() const = 0;
    // The display keys of the key target's rows for a press with the pointer at `pointer`.
    virtual QStringList targetRows(std::optional<QPointF> pointer) const = 0;
    // One keyboard step of a level through the level queue.
    virtual void step(PresetLevel level, double by, const QString& displayKey) = 0;
    virtual void toggleMute(const QString& displayKey) = 0;
};

} // namespace Lumivane
