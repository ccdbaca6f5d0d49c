#include "AppModel.h"
#include "DisplayEngine/AVService.h"
#include "DisplayListRules.h"
#include "LumivaneCore/FlightRecorder.h"
#include "Platform/Platform.h"

#include <QFileInfo>
#include <QStringList>
#include <algorithm>
#include <chrono>

namespace Lumivane {

namespace {

using namespace std::chrono_literals;

// How long a recheck waits before it looks once more at a display that stayed unreachable.
constexpr auto recheckRetryDelay = 4s;

} // namespace

QCoro::Task<> AppModel::recheck(bool adoptReadings)
{
    const QPointer<AppModel> self(this);
    for (const auto& [key, c] : m_controllers)
        c->invalidateCapability();
    co_await refresh(true, adoptReadings);
    if (!self)
        co_return;
    const bool unreachable = std::any_of(m_rows.cbegin(), m_rows.cend(),
        [](const DisplayRow& row) { return row.capability.state == Capability::State::unreachable; });
    if (!unreachable || m_retryPending)
        co_return;
    m_retryPending = true;
    co_await m_clock.sleep(recheckRetryDelay);
    if (!self)
        co_return;
    m_retryPending = false;
    co_await refresh(true, adoptReadings);
}

QCoro::Task<> AppModel::restoreReplugged(std::map<QString, DisplayRow> before)
{
    const QPointer<AppModel> self(this);
    if (before.empty() || !m_settings.restoreAfterWake)
        co_return;
    const std::vector<DisplayRow> rows = m_rows;
    for (const DisplayRow& row : rows) {
        if (before.contains(row.id()) || row.capability.state == Capability::State::builtIn)
            continue;
        const bool putBackDone = co_await putBack(row);
        if (!self)
            co_return;
        if (putBackDone)
            recorder().record(
                QStringLiteral("restored-after-replug"), { { QStringLiteral("display"), row.name() } });
    }
}

QCoro::Task<bool> AppModel::putBack(DisplayRow target)
{
    const QPointer<AppModel> self(this);
    const QString key = target.id();
    const QPointer<DisplayController> c = controller(key);
    if (!c)
        co_return false;
    const DisplaySettings saved = m_settings.settings(key);

    if (target.isControllable()) {
        // Only levels that went out are shown; the result says whether any did.
        std::optional<double> brightness;
        std::optional<double> contrast;
        std::optional<double> volume;
        if (saved.brightness && co_await c->setBrightness(*saved.brightness))
            brightness = saved.brightness;
        if (!self || !c)
            co_return false;
        if (saved.contrast && co_await c->setContrast(*saved.contrast))
            contrast = saved.contrast;
        if (!self || !c)
            co_return false;
        if (saved.volume && co_await c->setVolume(*saved.volume))
            volume = saved.volume;
        if (!self)
            co_return false;
        updateRow(key, [&](DisplayRow& r) {
            if (brightness)
                r.brightness = brightness;
            if (contrast && r.contrast)
                r.contrast = contrast;
            if (volume && r.volume)
                r.volume = volume;
        });
        co_return brightness || contrast || volume;
    }

    if (!saved.allowSoftwareDimming || target.identity.isStreamed() || !saved.brightness)
        co_return false;
    if (!c->setSoftwareBrightness(*saved.brightness))
        co_return false;
    const double applied = c->softwareFactor();
    updateRow(key, [applied](DisplayRow& r) { r.brightness = applied; });
    co_return true;
}

std::vector<std::pair<QString, DisplaySettings>> AppModel::rememberedDisplays() const
{
    std::vector<std::pair<QString, DisplaySettings>> remembered;
    for (const auto& [key, settings] : m_settings.displays) {
        if (!row(key))
            remembered.emplace_back(key, settings);
    }
    return DisplayListRules::sortedRemembered(std::move(remembered));
}

void AppModel::forgetDisplay(const QString& key)
{
    if (row(key))
        return;
    LumivaneSettings next = m_settings;
    next.displays.erase(key);
    setSettings(std::move(next));
    saveSettings();
    recorder().record(QStringLiteral("display-forgotten"), { { QStringLiteral("key"), key } });
}

bool AppModel::hasHDMIBridge()
{
    if (!m_hasHDMIBridge)
        m_hasHDMIBridge = AVService::hasHDMIBridge(m_platform.avServices());
    return *m_hasHDMIBridge;
}

QCoro::Task<> AppModel::setControlHDMIBridge(bool on)
{
    LumivaneSettings next = m_settings;
    next.controlHDMIBridge = on;
    setSettings(std::move(next));
    saveSettings();
    recorder().record(QStringLiteral("hdmi-bridge"),
        { { QStringLiteral("control"), on ? QStringLiteral("on") : QStringLiteral("off") } });
    co_await recheck(true);
}

void AppModel::seedStarterPresetsIfNeeded()
{
    // A presets file holding an empty list means the user deleted them all: never refilled.
    if (!m_presets.empty() || m_rows.empty() || QFileInfo::exists(m_presetStore.path()))
        return;
    QStringList keys;
    for (const DisplayRow& row : m_rows)
        keys.append(row.id());
    setPresets(Preset::starters(keys, now()));
    savePresets();
}

void AppModel::growStarterPresets()
{
    std::vector<Preset> next = m_presets;
    bool added = false;
    for (Preset& preset : next) {
        if (!preset.starter.value_or(false))
            continue;
        std::optional<double> level;
        for (const auto& [key, values] : preset.values) {
            if (values.brightness) {
                level = values.brightness;
                break;
            }
        }
        if (!level)
            continue;
        for (const DisplayRow& row : m_rows) {
            const QString key = row.id();
            if (preset.values.contains(key))
                continue;
            if (!row.isControllable() && !m_settings.settings(key).allowSoftwareDimming)
                continue;
            PresetValues values;
            values.brightness = level;
            preset.values.emplace(key, values);
            added = true;
        }
    }
    if (!added)
        return;
    setPresets(std::move(next));
    savePresets();
}

} // namespace Lumivane
