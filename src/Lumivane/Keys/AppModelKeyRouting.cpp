/*
 * Gives the key routing what it needs from the application model. keyRoutingSnapshot copies
 * settings, rows, screen frames and the speaker display into one value, while targetRows asks the
 * model afresh for a given pointer position. Steps and mutes go the other way, to the model, and
 * rows are named by their id throughout.
 */
#include "AppModelKeyRouting.h"

#include "AppModel/AppModel.h"
#include "Platform/Screens.h"

#include <algorithm>

namespace Lumivane {

namespace {

QStringList keysOf(const std::vector<DisplayRow>& rows)
{
    QStringList keys;
    for (const DisplayRow& row : rows)
        keys.append(row.id());
    return keys;
}

} // namespace

AppModelKeyRouting::AppModelKeyRouting(AppModel& model, Screens& screens)
    : m_model(model)
    , m_screens(screens)
{ }

KeyRoutingSnapshot AppModelKeyRouting::keyRoutingSnapshot() const
{
    const LumivaneSettings& settings = m_model.settings();
    KeyRoutingSnapshot snapshot;
    snapshot.interceptMediaKeys = settings.interceptMediaKeys;
    snapshot.keyTarget = settings.keyTarget;
    // Fetched once, so that the rows are matched against the same list of screens.
    const std::vector<Screen> screens = m_screens.screens();
    for (const DisplayRow& row : m_model.rows()) {
        KeyRoutingDisplay display;
        display.key = row.id();
        display.builtIn = row.capability.state == Capability::State::builtIn;
        display.streamed = row.identity.isStreamed();
        // A display without stored settings keeps the defaults of KeyRoutingDisplay.
        if (const auto it = settings.displays.find(display.key); it != settings.displays.end()) {
            display.excluded = it->second.excluded;
            // The stored switch alone is not enough: the model must also report the row as XDR.
            display.extraBrightnessXDR = it->second.extraBrightnessOn && m_model.isXDR(row);
        }
        const auto screen = std::find_if(screens.cbegin(), screens.cend(),
            [&](const Screen& candidate) { return candidate.displayNumber == row.cgID; });
        // A cgID of 0 is never matched, even if a screen has that number; without a match the
        // frame keeps its default.
        if (row.cgID != 0 && screen != screens.cend())
            display.frame = QRectF(screen->frame);
        snapshot.rows.push_back(display);
    }
    snapshot.targetRowsWithoutPointer = keysOf(m_model.targetRows(std::nullopt));
    // The volume keys go to the display whose speakers are the active output.
    const QList<AudioDevice>& outputs = m_model.outputs();
    const auto active = std::find_if(
        outputs.cbegin(), outputs.cend(), [](const AudioDevice& device) { return device.isActive; });
    // With no active output, or one the model ties to no monitor, speakerDisplay stays as it was
    // constructed.
    if (active != outputs.cend()) {
        if (const std::optional<DisplayRow> speakers = m_model.monitor(*active))
            snapshot.speakerDisplay = speakers->id();
    }
    return snapshot;
}

double AppModelKeyRouting::keyStep() const
{
    return m_model.settings().keyStep;
}

double AppModelKeyRouting::fineStepDivisor() const
{
    return m_model.settings().fineStepDivisor;
}

QStringList AppModelKeyRouting::targetRows(std::optional<QPointF> pointer) const
{
    std::optional<QPoint> location;
    // Rounds to the nearest whole point, so (10.6, 20.4) becomes (11, 20); no pointer stays no
    // pointer.
    if (pointer)
        location = pointer->toPoint();
    return keysOf(m_model.targetRows(location));
}

void AppModelKeyRouting::step(PresetLevel level, double by, const QString& displayKey)
{
    m_model.step(level, by, displayKey);
}

void AppModelKeyRouting::toggleMute(const QString& displayKey)
{
    m_model.startToggleMute(displayKey);
}

} // namespace Lumivane
