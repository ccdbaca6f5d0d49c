/*
 * Applies a preset's stored levels to the displays and the system output, and edits the list of
 * presets. Applying walks the displays one after another, waits for each write, and gathers a note
 * for each display it has to skip; the notes then go to the recorder, the activity log and, if
 * wanted, the on-screen display. Edits change a copy of the list, hand it to setPresets and then
 * call savePresets.
 */
#include "AppModel.h"
#include "LumivaneCore/ActivityLog.h"
#include "LumivaneCore/FlightRecorder.h"
#include "Platform/MonitorName.h"

#include <algorithm>

namespace Lumivane {

namespace {

// Extra time on screen for an on-screen display that lists what was left out.
constexpr double notesSeconds = 1.2;

bool isControllable(const DisplayRow& row)
{
    return row.isControllable();
}

} // namespace

// The preset is taken by value, so the coroutine keeps its own copy while it waits, even if the
// list is edited meanwhile.
QCoro::Task<> AppModel::apply(Preset preset, bool showHUD)
{
    // The model may be destroyed during any wait, so self is tested after each co_await, before a
    // member is touched again.
    const QPointer<AppModel> self(this);
    QStringList notes;

    // Connected displays in the order of the rows, then those that are not, by key: the notes always come
    // in the same order.
    std::vector<QString> order;
    for (const DisplayRow& r : m_rows) {
        const QString key = r.id();
        if (preset.values.contains(key) && std::find(order.begin(), order.end(), key) == order.end())
            order.push_back(key);
    }
    for (const auto& [key, values] : preset.values) {
        if (std::find(order.begin(), order.end(), key) == order.end())
            order.push_back(key);
    }

    for (const QString& key : order) {
        const PresetValues values = preset.values.at(key);
        // Tested before the connection, so an absent display with nothing to set leaves no note.
        if (values.isEmpty())
            continue;
        // A refresh during a wait can replace this controller and delete the old one; the pointer
        // then turns null, which is why c is tested again before muting and switching input.
        const QPointer<DisplayController> c = controller(key);
        const std::optional<DisplayRow> current = row(key);
        if (!c || !current) {
            notes.push_back(displayName(key) + QStringLiteral(" isn't connected"));
            continue;
        }
        // Either real control or permission to dim in software is enough to go on.
        if (!isControllable(*current) && !m_settings.settings(key).allowSoftwareDimming) {
            notes.push_back(current->name() + QStringLiteral(" didn't answer"));
            continue;
        }
        if (values.brightness) {
            co_await setBrightness(*values.brightness, key, false, false, false);
            if (!self)
                co_return;
        }
        if (values.contrast) {
            co_await setContrast(*values.contrast, key, false);
            if (!self)
                co_return;
        }
        if (values.volume) {
            co_await setVolume(*values.volume, key, false);
            if (!self)
                co_return;
        }
        if (values.muted && c) {
            co_await c->setMuted(*values.muted);
            if (!self)
                co_return;
        }
        if (values.inputSource && c) {
            // The waits above may have let a refresh publish new rows, so the row is looked up
            // again; the earlier copy serves if the display has gone.
            const std::optional<DisplayRow> now = row(key);
            const InputCommand command = inputCommand(now ? *now : *current);
            const std::uint16_t code = InputSource::codeFor(*values.inputSource, command);
            const bool switched = co_await c->setInputSource(code, command);
            if (!self)
                co_return;
            if (switched) {
                // Only an input state already held is updated; none is created here.
                if (const auto state = m_inputStates.find(key); state != m_inputStates.end()) {
                    state->second.current = code;
                    Q_EMIT inputStatesChanged();
                }
            }
        }
    }

    if (preset.systemVolume && !setSystemVolume(*preset.systemVolume, false)) {
        const QString output = m_systemOutput ? m_systemOutput->name : QStringLiteral("The output in use");
        notes.push_back(output + QStringLiteral(" has no volume to set"));
    }

    recorder().record(QStringLiteral("preset-applied"),
        { { QStringLiteral("name"), preset.name },
            { QStringLiteral("skipped"), notes.join(QStringLiteral("; ")) } });
    // The notes "A isn't connected" and "B didn't answer" become "A isn't connected. B didn't
    // answer."; with no notes there is no detail at all.
    const std::optional<QString> detail
        = notes.isEmpty() ? std::nullopt : std::optional<QString>(notes.join(QStringLiteral(". ")) + u'.');
    activityLog().moment(ActivityKind::preset, preset.name, detail, now());

    if (showHUD && m_settings.showHUD && !m_rows.empty()) {
        const DisplayRow& first = m_rows.front();
        // The preset's own brightness for the first row wins, then the row's, then 1.0: a preset
        // with 0.4 shows 0.4 even if the row says 0.7.
        double value = first.brightness.value_or(1.0);
        if (const auto own = preset.values.find(first.id());
            own != preset.values.end() && own->second.brightness)
            value = *own->second.brightness;
        const QString caption
            = notes.isEmpty() ? QStringLiteral("Preset applied") : notes.join(QStringLiteral(". "));
        // The parameter showHUD hides the method of the same name, hence this->. With hudSeconds
        // at 2.0, notes stretch the display to 3.2 seconds.
        this->showHUD({ preset.name, preset.symbol, value, caption, std::nullopt }, first.cgID,
            m_settings.hudSeconds + (notes.isEmpty() ? 0.0 : notesSeconds));
    }
}

QString AppModel::displayName(const QString& key) const
{
    if (const std::optional<DisplayRow> connected = row(key))
        return connected->name();
    if (const auto saved = m_settings.displays.find(key);
        saved != m_settings.displays.end() && saved->second.name)
        return MonitorName::withoutReaderMark(*saved->second.name);
    return QStringLiteral("A display seen before");
}

// Takes every row, controllable or not, unlike currentLevels; if two rows shared an id, the first
// would be kept.
std::map<QString, PresetValues> AppModel::levelsNow() const
{
    std::map<QString, PresetValues> levels;
    for (const DisplayRow& r : m_rows)
        levels.try_emplace(
            r.id(), PresetValues { r.brightness, r.contrast, r.volume, std::nullopt, std::nullopt });
    return levels;
}

AppModel::LevelsSnapshot AppModel::currentLevels() const
{
    LevelsSnapshot snapshot;
    for (const DisplayRow& r : m_rows) {
        if (r.isControllable()) {
            snapshot.values[r.id()] = { r.brightness, r.contrast, r.volume, std::nullopt, std::nullopt };
        } else if (m_settings.settings(r.id()).allowSoftwareDimming) {
            // Without control of the monitor itself, only the brightness is kept for a display
            // dimmed in software.
            snapshot.values[r.id()]
                = { r.brightness, std::nullopt, std::nullopt, std::nullopt, std::nullopt };
        }
    }
    if (m_systemOutput && m_systemOutput->canSetVolume)
        snapshot.systemVolume = m_systemOutput->volume;
    return snapshot;
}

void AppModel::savePreset(Preset preset)
{
    preset.starter.reset();
    // Copied now because the preset is moved into the list before the name is recorded.
    const QString name = preset.name;
    std::vector<Preset> next = m_presets;
    const auto same
        = std::find_if(next.begin(), next.end(), [&](const Preset& p) { return p.id == preset.id; });
    // A preset with a known id is replaced where it stands and keeps its place; a new one goes to
    // the end.
    if (same != next.end())
        *same = std::move(preset);
    else
        next.push_back(std::move(preset));
    setPresets(std::move(next));
    savePresets();
    recorder().record(QStringLiteral("preset-saved"), { { QStringLiteral("name"), name } });
}

void AppModel::deletePreset(QUuid id)
{
    std::vector<Preset> presets = m_presets;
    std::erase_if(presets, [&](const Preset& p) { return p.id == id; });
    setPresets(std::move(presets));
    // Schedules point to a preset by id, so those naming this one go with it and none is left
    // pointing to nothing.
    const auto removed = std::erase_if(m_schedules, [&](const Schedule& s) { return s.presetID == id; });
    if (removed > 0)
        Q_EMIT schedulesChanged();
    savePresets();
    // Saving the schedules tells the schedule runner, whether or not one was removed.
    saveSchedules();
}

// Swaps two presets and leaves those between alone: moving A by 2 in A, B, C gives C, B, A.
void AppModel::movePreset(QUuid id, int offset)
{
    const auto found
        = std::find_if(m_presets.begin(), m_presets.end(), [&](const Preset& p) { return p.id == id; });
    if (found == m_presets.end())
        return;
    const qsizetype from = found - m_presets.begin();
    // Signed arithmetic lets a move before the start show as negative: from 0 with offset -1 gives
    // -1, which is refused before the cast to an unsigned index.
    const qsizetype to = from + offset;
    if (to < 0 || to >= qsizetype(m_presets.size()) || to == from)
        return;
    std::vector<Preset> next = m_presets;
    std::swap(next[std::size_t(from)], next[std::size_t(to)]);
    setPresets(std::move(next));
    savePresets();
}

} // namespace Lumivane
