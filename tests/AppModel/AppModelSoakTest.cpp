/*
 * Drives one model through a long random sequence and checks it after every step. Each round calls
 * step, then settle, which waits until no level is draining, and then the checks of the saved
 * files and of the activity log. One generator feeds every choice, while plugged and
 * writableFolder mirror the simulated surroundings so that later steps and the ending know what to
 * undo. After the last round the surroundings are restored, and the model, the monitors and the
 * log are compared with the levels asked for.
 */
#include "AppModelFixture.h"
#include "LumivaneCore/JSONCodec.h"

#include <QFile>
#include <QJsonArray>
#include <cmath>
#include <random>

namespace Lumivane::Testing {
namespace {

// Thousands of random steps over one model: levels dragged and stepped, presets applied, saved and
// deleted, inputs switched, monitors plugged, unplugged and turning faulty, sleep and wake, sound
// devices coming and going, and the support folder refusing writes. The files must always load, and
// in the end every monitor that answers shows the last level asked for it.
class SoakTest : public AppModelTest
{
protected:
    // An index here ties everything about a monitor together: index 0 is monitor number 1, on
    // DP-1, named Monitor A, and its plugged entry is plugged[0].
    static constexpr std::array<std::uint16_t, 3> models { 0xA001, 0xB002, 0xC003 };
    static constexpr std::array<const char*, 3> files { "settings.json", "presets.json", "schedules.json" };

    static int envInt(const char* name, int fallback)
    {
        bool ok = false;
        const int value = qEnvironmentVariableIntValue(name, &ok);
        return ok ? value : fallback;
    }

    QString nameOf(std::size_t i) const { return QStringLiteral("Monitor %1").arg(QChar(u'A' + int(i))); }

    void setUp()
    {
        // Number 9 keeps the panel clear of monitors 1 to 3. It has no entry in plugged, so no
        // step unplugs it.
        addPanel(9, 0.7f);
        for (std::size_t i = 0; i < models.size(); ++i)
            addMonitor(std::uint32_t(i + 1), QStringLiteral("DP-%1").arg(i + 1), models[i], nameOf(i));
        // Must agree with the monitors just added, or the first plug step would replug one that is
        // already connected.
        plugged.fill(true);
        refresh();
    }

    // Empty when there are no rows, since pick needs at least one item. The key is returned by
    // value, so it stays valid when the rows change.
    std::optional<QString> randomKey()
    {
        if (model().rows().empty())
            return std::nullopt;
        const auto& rows = model().rows();
        return rows[pick(rows.size())].id();
    }

    // Gives an index from 0 to count - 1, so 3 yields 0, 1 or 2. The count must not be 0: the
    // subtraction would wrap to the largest size_t.
    std::size_t pick(std::size_t count)
    {
        return std::uniform_int_distribution<std::size_t>(0, count - 1)(random);
    }
    // Whole hundredths from 0 to 1, so a level corresponds to a whole percentage: a draw of 37
    // gives 0.37.
    double level() { return std::uniform_int_distribution<int>(0, 100)(random) / 100.0; }
    bool coin() { return std::bernoulli_distribution(0.5)(random); }

    void settle()
    {
        ASSERT_TRUE(runUntil([&] { return model().drainingLevels().empty(); }));
        for (auto& [number, monitor] : monitors)
            monitor->clearLog();
    }

    // Every file that is there loads again.
    void checkFiles(int stepNumber)
    {
        for (const char* name : files) {
            const QString path = support.filePath(QString::fromLatin1(name));
            // Skips a file that was never saved and also the folder that setWritable puts in its
            // place, so a blocked file is looked at again only once it is back.
            if (!QFileInfo(path).isFile())
                continue;
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            QJsonParseError error;
            const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
            ASSERT_EQ(error.error, QJsonParseError::NoError) << name << " at step " << stepNumber;
            // The codecs take a QJsonValue, so the root is wrapped as the kind it has.
            const QJsonValue json
                = document.isArray() ? QJsonValue(document.array()) : QJsonValue(document.object());
            bool decodes = false;
            if (QLatin1String(name) == QLatin1String("settings.json"))
                decodes = bool(JSONCodec<LumivaneSettings>::decode(json));
            else if (QLatin1String(name) == QLatin1String("presets.json"))
                decodes = bool(JSONCodec<std::vector<Preset>>::decode(json));
            else
                decodes = bool(JSONCodec<std::vector<Schedule>>::decode(json));
            ASSERT_TRUE(decodes) << name << " at step " << stepNumber;
        }
    }

    // A folder in each file's place makes every save of it fail; taking it away lets the next save in.
    void setWritable(bool writable)
    {
        // The order matters both ways. Blocking renames the file before the folder takes its name,
        // and unblocking removes the folder before the rename, which would fail on a name in use.
        // Unblocking twice changes nothing, as rmdir leaves a plain file alone and no kept copy
        // remains.
        QDir dir(support.path());
        for (const char* name : files) {
            const QString file = QString::fromLatin1(name);
            if (writable) {
                dir.rmdir(file);
                if (QFileInfo::exists(dir.filePath(file + QStringLiteral(".kept"))))
                    dir.rename(file + QStringLiteral(".kept"), file);
            } else {
                if (QFileInfo(dir.filePath(file)).isFile())
                    dir.rename(file, file + QStringLiteral(".kept"));
                dir.mkdir(file);
            }
        }
        writableFolder = writable;
    }

    // Carries out one of fourteen actions. Those that need a row or a preset do nothing when there
    // is none. Some calls are awaited and others may leave work behind, which is why settle has to
    // follow.
    void step(int stepNumber)
    {
        const int action = std::uniform_int_distribution<int>(0, 13)(random);
        switch (action) {
        case 0:
            if (const auto key = randomKey()) {
                const auto levelKind = PresetLevel(std::uniform_int_distribution<int>(0, 2)(random));
                const double value = level();
                // Recorded before the drag, because levelOf must read the old level. Read
                // afterwards, it could equal the new value and checkDragLogged would skip the
                // drag.
                dragged = Dragged { *key, levelKind, value, levelOf(*key, levelKind) };
                model().drag(levelKind, value, *key, coin(), false);
            }
            break;
        case 1:
            if (const auto key = randomKey())
                model().step(PresetLevel::brightness, coin() ? 0.0625 : -0.0625, *key);
            break;
        case 2:
            if (!model().presets().empty())
                QCoro::waitFor(model().apply(model().presets()[pick(model().presets().size())], coin()));
            break;
        case 3: {
            const AppModel::LevelsSnapshot snapshot = model().currentLevels();
            Preset preset { QUuid::createUuid(), QStringLiteral("Soak %1").arg(stepNumber),
                QStringLiteral("sun.max"), snapshot.values, snapshot.systemVolume, std::nullopt,
                QDateTime::fromSecsSinceEpoch(0) };
            // Half the time an existing id is reused, so savePreset meets ids already in the list
            // as well as new ones.
            if (!model().presets().empty() && coin())
                preset.id = model().presets()[pick(model().presets().size())].id;
            model().savePreset(preset);
            if (coin()) {
                Schedule schedule;
                schedule.id = QUuid::createUuid();
                // Set after the id may have been swapped, so the schedule points at the preset
                // just saved.
                schedule.presetID = preset.id;
                model().addSchedule(schedule);
            }
            break;
        }
        case 4:
            if (!model().presets().empty())
                model().deletePreset(model().presets()[pick(model().presets().size())].id);
            break;
        case 5:
            if (const auto key = randomKey()) {
                static constexpr std::array<std::uint16_t, 3> codes { 0x0F, 0x11, 0x12 };
                QCoro::waitFor(model().switchInput(codes[pick(codes.size())], *key));
            }
            break;
        case 6: {
            const std::size_t i = pick(models.size());
            const auto number = std::uint32_t(i + 1);
            if (plugged[i])
                unplug(number);
            else
                replug(number, nameOf(i));
            // Flipped together with the plug or unplug, so the next visit to this monitor does the
            // opposite.
            plugged[i] = !plugged[i];
            refresh(coin(), coin());
            break;
        }
        case 7: {
            LumivaneSettings settings = model().settings();
            settings.restoreDelaySeconds = double(pick(3));
            model().setSettings(settings);
            QCoro::waitFor(model().restoreAfterWake());
            QCoro::waitFor(model().reapplySoftwareDimming());
            model().applyExtraBrightness(true, std::nullopt, true);
            break;
        }
        case 8: {
            // None stands twice among six, so a third of the draws leave the monitor answering.
            // The fault is set whether or not the monitor is plugged in at the time.
            static constexpr std::array faults { SimulatedMonitor::Fault::None, SimulatedMonitor::Fault::None,
                SimulatedMonitor::Fault::NoReply, SimulatedMonitor::Fault::BadChecksum,
                SimulatedMonitor::Fault::WriteOnly, SimulatedMonitor::Fault::DDCOff };
            monitors.at(std::uint32_t(pick(models.size()) + 1))->setFault(faults[pick(faults.size())]);
            break;
        }
        case 9: {
            // Just three ids, so devices often return under an id used before. A missing one is
            // put in; a present one is removed or put again with new values, on a coin toss.
            const auto id = quint32(100 + pick(3));
            if (platform.simulatedAudio().device(id, true) && coin()) {
                platform.simulatedAudio().removeDevice(id, true);
            } else {
                AudioDeviceInfo device;
                device.id = id;
                device.name = QStringLiteral("Output %1").arg(id);
                device.volume = level();
                device.volumeSettable = coin();
                platform.simulatedAudio().putDevice(device);
                platform.simulatedAudio().putDefault(id, true);
            }
            QCoro::waitFor(model().refreshAudio());
            if (!model().outputs().isEmpty())
                model().setVolume(
                    level(), model().outputs()[qsizetype(pick(std::size_t(model().outputs().size())))]);
            break;
        }
        case 10:
            setWritable(!writableFolder);
            break;
        case 11:
            refresh(coin(), coin());
            break;
        case 12:
            if (const auto key = randomKey())
                QCoro::waitFor(model().loadInputs(*key, coin()));
            break;
        case 13:
            // A preset at either end of the list may be asked to move past it.
            if (!model().presets().empty())
                model().movePreset(model().presets()[pick(model().presets().size())].id, coin() ? 1 : -1);
            break;
        }
    }

    // The last drag of a step, to be found in the activity log once it has been carried out.
    struct Dragged
    {
        QString key;
        PresetLevel level = PresetLevel::brightness;
        double value = 0;
        // Empty when the row showed no level of this kind.
        std::optional<double> before;
    };

    std::optional<double> levelOf(const QString& key, PresetLevel level)
    {
        for (const DisplayRow& row : model().rows()) {
            if (row.id() != key)
                continue;
            switch (level) {
            case PresetLevel::brightness:
                return row.brightness;
            case PresetLevel::contrast:
                return row.contrast;
            case PresetLevel::volume:
                return row.volume;
            }
        }
        return std::nullopt;
    }

    // A level the drag changed the row to has its activity entry.
    void checkDragLogged(int stepNumber)
    {
        if (!dragged)
            return;
        // Takes the drag and clears it, so it is checked once and not again after later steps that
        // drag nothing.
        const Dragged d = *std::exchange(dragged, std::nullopt);
        const std::optional<double> after = levelOf(d.key, d.level);
        // Only a level that the row took and that differs from before is expected in the log. From
        // 0.4 to 0.7, a row showing 0.7 goes on to the check; one still at 0.4, or gone, ends
        // here.
        if (after != d.value || after == d.before)
            return;
        // A change that rounds to none is dropped by the log, by the log's own rule.
        ActivityEntry change;
        change.from = d.before;
        change.to = d.value;
        if (change.isNoOp())
            return;
        QString subject;
        for (const DisplayRow& row : model().rows()) {
            if (row.id() == d.key)
                subject = row.name();
        }
        const std::vector<ActivityEntry> entries = activityEntries();
        // Searched from the back for the newest entry, since earlier steps may have logged other
        // levels for the same display.
        const auto logged = std::find_if(entries.rbegin(), entries.rend(), [&](const ActivityEntry& e) {
            return e.subject == subject && e.to.has_value() && e.kind != ActivityKind::extraBrightness;
        });
        ASSERT_NE(logged, entries.rend()) << "step " << stepNumber;
        EXPECT_EQ(logged->to, d.value) << "step " << stepNumber;
        ++checkedDrags;
    }

    std::optional<Dragged> dragged;
    int checkedDrags = 0;
    std::mt19937 random;
    std::array<bool, 3> plugged {};
    bool writableFolder = true;
};

TEST_F(SoakTest, TheModelStaysWholeThroughRandomSteps)
{
    const int seed = envInt("LUMIVANE_SOAK_SEED", 20261216);
    const int steps = envInt("LUMIVANE_SOAK_STEPS", 1500);
    // Puts the seed and step count into every failure message, so a failing run can be repeated by
    // setting the two variables.
    SCOPED_TRACE(testing::Message() << "seed " << seed << " (LUMIVANE_SOAK_SEED), " << steps << " steps");
    random.seed(std::uint32_t(seed));
    setUp();

    for (int i = 0; i < steps; ++i) {
        step(i);
        settle();
        checkFiles(i);
        checkDragLogged(i);
        // A failed assertion in a helper leaves only that helper, so the loop has to look for
        // failures itself.
        if (HasFatalFailure() || HasFailure())
            return;
        // Since settle waits until nothing is draining, a level still pending here would have
        // nothing to carry it out.
        for (const auto& [key, pending] : model().pendingLevels())
            ASSERT_TRUE(model().drainingLevels().contains(key)) << "step " << i;
        // One transfer at a time on each monitor's bus, whatever the model does at once.
        for (const auto& [number, gate] : gates)
            ASSERT_LE(gate->mostAtOnce(), 1) << "monitor " << number << " at step " << i;
    }

    // Without this, a run in which every drag was skipped would pass with the log never compared.
    EXPECT_GT(checkedDrags, 0);

    // Everything well again: every monitor that answers takes the last level asked for it.
    setWritable(true);
    for (std::size_t i = 0; i < models.size(); ++i) {
        monitors.at(std::uint32_t(i + 1))->setFault(SimulatedMonitor::Fault::None);
        if (!plugged[i])
            replug(std::uint32_t(i + 1), nameOf(i));
    }
    refresh(true, true);
    std::map<QString, double> asked;
    for (const DisplayRow& row : model().rows()) {
        // Rows without full capability are left out; the count below requires that all three
        // monitors were asked.
        if (row.capability.state != Capability::State::full)
            continue;
        // Three drags without settling in between, of which the map keeps the last: after 0.20,
        // 0.85 and 0.40 the monitor must end at 40.
        for (int n = 0; n < 3; ++n) {
            asked[row.id()] = level();
            model().drag(PresetLevel::brightness, asked[row.id()], row.id(), false, false);
        }
    }
    settle();
    checkFiles(steps);
    ASSERT_EQ(asked.size(), models.size());
    const std::vector<ActivityEntry> entries = activityEntries();
    for (std::size_t i = 0; i < models.size(); ++i) {
        const QString key = keyOf(models[i]);
        const double value = asked.at(key);
        // Rounded because the product can fall just short: 0.29 * 100 is slightly under 29 and
        // would be cut to 28.
        EXPECT_EQ(monitors.at(std::uint32_t(i + 1))->feature(0x10)->current, std::lround(value * 100))
            << nameOf(i).toStdString();
        const auto row = std::find_if(model().rows().cbegin(), model().rows().cend(),
            [&](const DisplayRow& r) { return r.id() == key; });
        ASSERT_NE(row, model().rows().cend());
        EXPECT_EQ(row->brightness, value);
        const auto logged = std::find_if(entries.rbegin(), entries.rend(), [&](const ActivityEntry& e) {
            return e.kind == ActivityKind::brightness && e.subject == nameOf(i);
        });
        ASSERT_NE(logged, entries.rend()) << nameOf(i).toStdString();
        EXPECT_EQ(logged->to, value) << nameOf(i).toStdString();
    }
}

} // namespace
} // namespace Lumivane::Testing
