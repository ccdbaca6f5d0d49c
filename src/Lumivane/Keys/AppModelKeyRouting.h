#pragma once

#include "KeyRoutingModel.h"

namespace Lumivane {

class AppModel;
class Screens;

// The key routing's view of the application model: its rows with their screens, the key settings, the
// key target and the level steps.
class AppModelKeyRouting final : public KeyRoutingModel
{
public:
    AppModelKeyRouting(AppModel& model, Screens& screens);

    KeyRoutingSnapshot keyRoutingSnapshot() const override;
    double keyStep() const override;
    double fineStepDivisor() const override;
    QStringList targetRows(std::optional<QPointF> pointer) const override;
    void step(PresetLevel level, double by, const QString& displayKey) override;
    void toggleMute(const QString& displayKey) override;

private:
    AppModel& m_model;
    Screens& m_screens;
};

} // namespace Lumivane
