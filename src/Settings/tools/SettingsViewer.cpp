/*
 * Puts the application's model into a state chosen on the command line and opens one Settings pane
 * over it. The log and the settings are first written to a temporary directory, then the simulated
 * platform and the model are made over it and given their presets, schedules and update state, and
 * only then is the window opened. Options that act on the open pane wait for a timer, and a
 * second, later timer takes the picture. The exit code is 2 for an unknown pane or a scene that
 * cannot be applied, and 1 for no window or a picture that was not saved.
 */
#include "AppModel/AppModel.h"
#include "AppModel/SimulatedAppModel.h"
#include "Deck/Appearance.h"
#include "LumivaneCore/ActivityEntry.h"
#include "LumivaneCore/Branding.h"
#include "Panel/SoundViewFeed.h"
#include "Panel/SoundViewModel.h"
#include "Platform/Simulated/SimulatedPlatform.h"
#include "Platform/Simulated/SimulatedScene.h"
#include "Presets/PresetsPane.h"
#include "Settings/KeysPane.h"
#include "Settings/SchedulesPane.h"
#include "Settings/SettingsPaneModels.h"
#include "Settings/SettingsWindowHost.h"
#include "Settings/UpdateHooks.h"

#include <QClipboard>
#include <QCommandLineParser>
#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>

using namespace Lumivane;

namespace {

// The end is counted from the start: an entry begun at 9:12 with 2 minutes ends at 9:14, and one
// with no minutes given ends the moment it starts. The minutes are widened before the
// multiplication, so it is done in 64 bits.
ActivityEntry entry(ActivityKind kind, const QString& subject, std::optional<double> from,
    std::optional<double> to, std::optional<QString> detail, const QDateTime& started, int minutes = 0,
    int changes = 1)
{
    return { ActivityEntry::newId(), kind, subject, from, to, std::move(detail), started,
        started.addSecs(qint64(minutes) * 60), changes };
}

// A few days of a user's log: levels, presets, schedules, inputs, sound and monitors coming and going.
void writeLog(const QString& path, const QDateTime& now)
{
    // Times are counted back from the day of the run, so the log looks recent whenever the viewer
    // is started: at(1, 16, 41) is yesterday at 16:41.
    const QDate today = now.date();
    const auto at = [&](int daysAgo, int hour, int minute) {
        return QDateTime(today.addDays(-daysAgo), QTime(hour, minute));
    };
    const QList<ActivityEntry> entries {
        entry(ActivityKind::brightness, QStringLiteral("Studio 27"), 0.4, 0.75, {}, at(0, 9, 12), 2, 14),
        entry(ActivityKind::preset, QStringLiteral("Evening"), {}, {}, {}, at(0, 8, 30)),
        entry(ActivityKind::sound, QStringLiteral("Studio 27 speakers"), {}, {},
            QStringLiteral("made active"), at(0, 8, 2)),
        entry(ActivityKind::volume, QStringLiteral("Studio 27 speakers"), 0.3, 0.3, {}, at(0, 8, 1)),
        entry(ActivityKind::schedule, QStringLiteral("Night at sunset"), {}, {}, {}, at(1, 16, 41)),
        entry(
            ActivityKind::input, QStringLiteral("Office 24"), {}, {}, QStringLiteral("HDMI 1"), at(1, 14, 5)),
        entry(ActivityKind::capabilityChanged, QStringLiteral("Office 24"), {}, {},
            QStringLiteral("Stopped answering brightness commands."), at(1, 11, 20)),
        entry(ActivityKind::contrast, QStringLiteral("Studio 27"), 0.5, 0.62, {}, at(2, 19, 3), 1, 4),
        entry(ActivityKind::displayConnected, QStringLiteral("Office 24"), {}, {}, {}, at(2, 9, 0)),
        entry(ActivityKind::roomLight, QStringLiteral("Studio 27"), 0.55, std::nullopt, {}, at(3, 7, 45)),
        entry(ActivityKind::restoredAfterWake, QString(), {}, {}, {}, at(3, 7, 30)),
    };
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return;
    for (const ActivityEntry& line : entries) {
        // An entry that gives no JSON is left out, and each of the others takes one line. The file
        // is closed when the function returns, so the log is complete on disk before the model is
        // made.
        if (const auto json = line.toJsonLine())
            file.write(*json + '\n');
    }
}

// Two displays seen before that are not plugged in now, one of them without a name, and room light
// following when asked for.
void writeSettings(const QString& path, bool roomLightOn, const QString& location)
{
    QJsonObject displays;
    displays.insert(QStringLiteral("10AC-A0C5-00001002"),
        QJsonObject { { QStringLiteral("name"), QStringLiteral("Studio 27") } });
    displays.insert(QStringLiteral("4C2D-0F3B-00003004"), QJsonObject {});
    // The room light key is left out altogether when the option is not given, and so is the
    // location for "none". The "invalid" kind is saved with the same place as "valid", because its
    // wrong latitude is typed into the open pane later.
    QJsonObject settings { { QStringLiteral("displays"), displays } };
    if (roomLightOn)
        settings.insert(QStringLiteral("roomLightOn"), true);
    // A place with sunrise and sunset today, or one far enough north or south to have neither.
    if (location == QStringLiteral("polar"))
        settings.insert(QStringLiteral("solarLocation"), SolarTimes(78.22, 15.65).toJson());
    else if (location != QStringLiteral("none"))
        settings.insert(QStringLiteral("solarLocation"), SolarTimes(35.79, -78.78).toJson());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(QJsonDocument(settings).toJson());
}

// A preset that also sets the sound, and schedules for the presets, one of them switched off.
void addSchedules(AppModel& model)
{
    // This is a copy, so the new volume reaches the model only through setPresets(). Three presets
    // are needed because the schedules below use indexes 0 to 2; with fewer, nothing is changed at
    // all.
    std::vector<Preset> presets = model.presets();
    if (presets.size() < 3)
        return;
    presets[0].systemVolume = 0.45;
    model.setPresets(presets);
    const auto add = [&](const Preset& preset, Schedule::Trigger trigger, bool enabled) {
        Schedule schedule;
        schedule.id = QUuid::createUuid();
        schedule.presetID = preset.id;
        schedule.trigger = trigger;
        schedule.enabled = enabled;
        model.addSchedule(schedule);
    };
    // Clock times are minutes after midnight, so 7 * 60 + 30 is 450, or 7:30. The second preset
    // gets two schedules, one on and one off, and it is also the one that --delete-question asks
    // about.
    add(presets[0], Schedule::Trigger::time(7 * 60 + 30), true);
    add(presets[1], Schedule::Trigger::sunset(-30), true);
    add(presets[1], Schedule::Trigger::time(21 * 60), false);
    add(presets[2], Schedule::Trigger::time(23 * 60), true);
}

} // namespace

// Shows the Settings window over a simulated machine; with --screenshot, saves it as a picture once it
// has settled, and quits.
int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    QGuiApplication::setApplicationVersion(QStringLiteral(LUMIVANE_VERSION));
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption paneOption(QStringLiteral("pane"), QStringLiteral("The pane to open."),
        QStringLiteral("id"), QStringLiteral("general"));
    const QCommandLineOption screenshot(QStringLiteral("screenshot"),
        QStringLiteral("Save the window to <file> and quit."), QStringLiteral("file"));
    const QCommandLineOption dark(QStringLiteral("dark"), QStringLiteral("Draw in the dark palette."));
    const QCommandLineOption guide(QStringLiteral("guide"), QStringLiteral("Open the page guide."));
    const QCommandLineOption saveProblem(
        QStringLiteral("save-problem"), QStringLiteral("Make the settings file impossible to save."));
    const QCommandLineOption unlocked(
        QStringLiteral("unlocked"), QStringLiteral("The owner opens the activity log when asked."));
    const QCommandLineOption menu(QStringLiteral("menu"),
        QStringLiteral("Open the pane's menu of that property (e.g. keepMenu)."), QStringLiteral("property"));
    const QCommandLineOption scroll(
        QStringLiteral("scroll"), QStringLiteral("The place to scroll to."), QStringLiteral("anchor"));
    const QCommandLineOption roomLight(
        QStringLiteral("room-light"), QStringLiteral("Follow the room's light from the start."));
    const QCommandLineOption granted(
        QStringLiteral("granted"), QStringLiteral("The keyboard's input access is allowed."));
    const QCommandLineOption noHelper(QStringLiteral("no-helper"),
        QStringLiteral("No helper gives input access here: the Keys pane shows the commands."));
    const QCommandLineOption recording(
        QStringLiteral("recording"), QStringLiteral("The shortcut recorder listens."));
    const QCommandLineOption conflict(QStringLiteral("conflict"),
        QStringLiteral("The shortcut recorder took a combination the desktop uses."));
    const QCommandLineOption ownKeys(QStringLiteral("own-keys"),
        QStringLiteral("The shortcut recorder took Ctrl+Q, the application's own key to quit."));
    const QCommandLineOption pinned(QStringLiteral("pinned"),
        QStringLiteral("The brightness keys change a remembered display that is not connected."));
    const QCommandLineOption deleteQuestion(QStringLiteral("delete-question"),
        QStringLiteral("The Presets pane asks whether to delete the preset with schedules."));
    const QCommandLineOption location(QStringLiteral("location"),
        QStringLiteral("The sunrise and sunset location: valid, invalid (a latitude out of range being "
                       "typed), polar or none."),
        QStringLiteral("kind"), QStringLiteral("valid"));
    const QCommandLineOption sunForm(QStringLiteral("sun-form"),
        QStringLiteral("The new schedule form is set to 45 minutes before sunset."));
    const QCommandLineOption offset(QStringLiteral("offset"),
        QStringLiteral("With --sun-form, the minutes as typed instead of 45."), QStringLiteral("text"));
    const QCommandLineOption updateState(QStringLiteral("update-state"),
        QStringLiteral("The About pane's update rows: never, checking, uptodate, available, failed or "
                       "not-served."),
        QStringLiteral("state"));
    const QCommandLineOption unopened(QStringLiteral("unopened"),
        QStringLiteral("Open on About with the answer to a press that nothing opened: page or folder."),
        QStringLiteral("what"));
    const QCommandLineOption noTray(QStringLiteral("no-tray"), QStringLiteral("The desktop shows no tray."));
    parser.addOptions({ paneOption, screenshot, dark, guide, saveProblem, unlocked, menu, scroll, roomLight,
        granted, noHelper, recording, conflict, ownKeys, pinned, deleteQuestion, location, sunForm, offset,
        updateState, unopened, noTray });
    // Ends the program by itself for --help and for an option it does not know, so the code below
    // sees only known options.
    parser.process(app);

    // Checked before any file or model is made, so a mistyped pane costs nothing but the message.
    // Without the option the value is "general".
    const std::optional<SettingsPane> pane = settingsPane(parser.value(paneOption));
    if (!pane) {
        std::fprintf(stderr, "settings_viewer: no pane named %s\n", qPrintable(parser.value(paneOption)));
        return 2;
    }

    // A fresh user's files, written nowhere that matters.
    QTemporaryDir support;
    // Set before the platform and the model exist, so code that looks the variable up while they
    // are built already finds the temporary directory. The directory object is declared ahead of
    // them because locals are destroyed in reverse order: it is deleted only after the window and
    // the model are gone.
    qputenv("LUMIVANE_SUPPORT_DIR", support.path().toUtf8());
    const QString logPath = support.filePath(QStringLiteral("activity.jsonl"));
    writeLog(logPath, QDateTime::currentDateTime());
    writeSettings(
        support.filePath(QStringLiteral("settings.json")), parser.isSet(roomLight), parser.value(location));

    // The machine's own time, as the application has it under simulation: the window's waits pass.
    SimulatedPlatform platform(SimulatedPlatform::Time::systemTime);
    // The scene gives back a text only when it could not be applied; the run stops then, before a
    // model is built on a half-made machine.
    if (const auto problem = SimulatedScene::apply(SimulatedScene::defaultScene(), platform)) {
        std::fprintf(stderr, "settings_viewer: %s\n", qPrintable(*problem));
        return 2;
    }
    platform.simulatedInputAccess().setGranted(parser.isSet(granted));
    SimulatedAppModel simulated(platform, support.path(), logPath);
    // The answer of the owner check is queued in advance, since nobody is there to give it:
    // confirmed with --unlocked, otherwise dismissed.
    simulated.check.queue(
        parser.isSet(unlocked) ? OwnerCheck::Outcome::confirmed : OwnerCheck::Outcome::dismissed);
    AppModel& model = simulated.model;
    if (parser.isSet(saveProblem)) {
        QDir(support.path()).mkdir(QStringLiteral("settings.json"));
        model.saveSettings();
    }
    // Blocks until the refresh has finished, while events go on being handled. The steps below
    // read the model's presets and remembered displays, so they must not run ahead of it.
    QCoro::waitFor(model.refresh(true, true));
    model.startRoomLight();
    if (parser.isSet(pinned)) {
        // A copy is changed and handed back in one call, so the model gets the pinned target and
        // its display together.
        LumivaneSettings settings = model.settings();
        settings.keyTarget = KeyTarget::pinned;
        // A display of the scene's remembered ones, else one the scene never had.
        const auto remembered = model.rememberedDisplays();
        settings.pinnedDisplay
            = remembered.empty() ? QStringLiteral("10AC-0000-00000000") : remembered.front().first;
        model.setSettings(settings);
    }
    if (*pane == SettingsPane::presets)
        addSchedules(model);
    // Schedules at a clock time and around the sun, one of them for a preset since deleted.
    if (*pane == SettingsPane::schedules && model.schedules().empty() && model.presets().size() >= 2) {
        // Runs only when the model has no schedules yet, and needs two presets for the indexes 0
        // and 1. An empty set of weekdays means every day, and 2 to 6 is Monday to Friday.
        const auto add = [&](const QUuid& presetID, Schedule::Trigger trigger, std::set<int> weekdays) {
            model.addSchedule(Schedule { .id = QUuid::createUuid(),
                .enabled = true,
                .presetID = presetID,
                .trigger = trigger,
                .weekdays = std::move(weekdays) });
        };
        add(model.presets()[0].id, Schedule::Trigger::time(7 * 60 + 30), { 2, 3, 4, 5, 6 });
        add(model.presets()[1].id, Schedule::Trigger::sunset(-30), {});
        // A fresh id belongs to no preset, which is how the schedule of a deleted preset is made
        // without deleting one.
        add(QUuid::createUuid(), Schedule::Trigger::sunrise(15), {});
    }
    SoundViewModel sound;
    // Nothing calls the feed again in this function, but it has to stay a named local: a temporary
    // would be destroyed at the end of its own line.
    const SoundViewFeed soundFeed(model, sound);
    UpdateHooks hooks = UpdateHooks::standIn();
    if (parser.isSet(updateState)) {
        const QString state = parser.value(updateState);
        UpdateStatus status;
        // The states are built from separate flags, so a word not in the option's list is not
        // refused: it shows as a copy that can update and was checked an hour ago.
        status.canUpdate = state != QLatin1String("not-served");
        status.checking = state == QLatin1String("checking");
        status.failed = state == QLatin1String("failed");
        // Only "never" leaves the time of the last check unset. A check that is running or has
        // failed still shows one from an hour ago.
        if (state != QLatin1String("never"))
            status.lastChecked = QDateTime::currentDateTime().addSecs(-3600);
        if (state == QLatin1String("uptodate"))
            status.availability.kind = UpdateAvailability::Kind::upToDate;
        if (state == QLatin1String("available"))
            status.availability = UpdateAvailability::available(QStringLiteral("2.4"));
        model.setUpdateStatus(status);
        hooks.automaticChecks = [] { return true; };
        hooks.automaticDownloads = [] { return true; };
        if (state == QLatin1String("not-served"))
            hooks.whyNotServed = []() -> std::optional<QString> {
                return QStringLiteral(
                    "This copy was installed by the system's package manager, which keeps it "
                    "up to date.");
            };
    }
    UpdateHooks::setCurrent(hooks);

    // Chosen before the engine and the window exist, so the first frame is already drawn in the
    // right palette.
    Appearance::shared().setDark(parser.isSet(dark));
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    // Declared after the engine, the model, the platform and the sound view model, so it is
    // destroyed before the things it was given.
    SettingsWindowHost host(engine, {}, model, platform.clock(), &simulated.lock);
    host.setSound(&sound);
    host.setPaneModels(SettingsPaneModels::make({ .model = model,
        .platform = platform,
        .lock = simulated.lock,
        .clock = platform.clock(),
        .activity = simulated.activity,
        .notifications = &simulated.notifications,
        .recorder = &simulated.recorder,
        // The desktop here uses every shortcut with Super and L.
        .conflicts
        = { .desktopUse = [](const KeyCombo& combo) -> std::optional<ShortcutConflict::DesktopUse> {
              // Other modifiers make no difference: the combination recorded for --conflict has
              // Control as well and is still reported. The one for --own-keys has another key and
              // no Super, so it gets no answer here.
              if (combo.keyCode() != 37 || !combo.hasCommand())
                  return std::nullopt;
              return ShortcutConflict::DesktopUse { QStringLiteral("GNOME"), QStringLiteral("Lock screen") };
          } },
        // A helper that answers at once, as one the user gave the password to.
        .inputAccessHelper = InputAccessHelper(
            { parser.isSet(noHelper) ? QString()
                                     : QStringLiteral("/usr/libexec/lumivane/lumivane-input-access"),
                QStringLiteral("/usr/bin/pkexec"), true },
            [](QString, QStringList) -> QCoro::Task<InputAccessHelper::ProcessResult> {
                // Stands where a process would be started. The program and its arguments are not
                // looked at, and every request succeeds with exit code 0.
                co_return InputAccessHelper::ProcessResult { true, 0, {} };
            },
            [](const QString&) { return true; }),
        .copyText = [](const QString& text) { QGuiApplication::clipboard()->setText(text); },
        .presets = PresetsPane::maker(model, platform.clock()),
        .trayShown = [tray = !parser.isSet(noTray)] { return tray; } }));
    // The host gets the same answer as the pane models above, so the two cannot disagree about the
    // tray.
    host.setTrayShown([tray = !parser.isSet(noTray)] { return tray; });
    if (parser.isSet(scroll))
        host.setScrollTo(parser.value(scroll));
    // Counts as failed until a picture has been saved, so a screenshot run that is ended early by
    // the handler below returns 1.
    int result = 1;
    // Connected before open(), so a failure during opening is printed too.
    QObject::connect(&host, &SettingsWindowHost::failed, &app, [&](const QString& reason) {
        std::fprintf(stderr, "settings_viewer: %s\n", qPrintable(reason));
        app.quit();
    });
    host.open(*pane);
    if (parser.value(unopened) == QLatin1String("page"))
        host.showUnopenedPage(Branding::siteURL());
    else if (parser.value(unopened) == QLatin1String("folder"))
        host.showUnopenedFolder();
    // Quitting has no effect before the event loop runs, so a failure inside open() would not end
    // the program by itself. This check does, and it also guards the use of the window below.
    if (!host.window())
        return 1;
    host.window()->setPosition(0, 0);

    // Runs from the event loop half a second later, when the window has had time to load its pane.
    // The captured references stay valid because main() does not leave the loop before its locals
    // are needed.
    QTimer::singleShot(500, &app, [&] {
        if (parser.isSet(guide))
            host.view()->openGuide();
        if (parser.isSet(menu)) {
            QObject* const paneModel = host.view()->currentModel();
            // The menu is found by its property name and clicked by method name, so this works for
            // any pane model whose property holds an object with an invokable click(). A name that
            // leads nowhere is reported, and the run goes on.
            auto* const opened
                = paneModel ? paneModel->property(qPrintable(parser.value(menu))).value<QObject*>() : nullptr;
            if (!opened || !QMetaObject::invokeMethod(opened, "click"))
                std::fprintf(stderr, "settings_viewer: no menu %s\n", qPrintable(parser.value(menu)));
        }
        // The casts here and below give null when another pane is open, so an option meant for one
        // pane does nothing in the others.
        if (auto* const presets = qobject_cast<PresetsPane*>(host.view()->currentModel());
            presets && parser.isSet(deleteQuestion) && model.presets().size() > 1)
            presets->askToDelete(model.presets()[1].id.toString(QUuid::WithoutBraces));
        if (auto* const schedules = qobject_cast<SchedulesPane*>(host.view()->currentModel())) {
            // Latitudes end at 90, so 95 is out of range. It goes in as text, the way a user would
            // type it, while the place saved in the settings file is a valid one.
            if (parser.value(location) == QStringLiteral("invalid"))
                schedules->location()->setLatitude(QStringLiteral("95"));
            if (parser.isSet(sunForm)) {
                schedules->form()->setKind(Schedule::Trigger::Kind::sunset);
                // The text is passed on as given, so --offset can also show what the form does
                // with something that is no number. Without --sun-form it is not used.
                schedules->form()->setOffsetText(
                    parser.isSet(offset) ? parser.value(offset) : QStringLiteral("45"));
                schedules->form()->setOffsetAfter(false);
            }
        }
        if (auto* const keys = qobject_cast<KeysPane*>(host.view()->currentModel())) {
            // Recording is begun once for any of the three options. With --recording alone no
            // combination follows, so the recorder stays listening.
            if (parser.isSet(recording) || parser.isSet(conflict) || parser.isSet(ownKeys))
                keys->beginRecording();
            if (parser.isSet(conflict))
                keys->record(KeyCombo(37, KeyCombo::control | KeyCombo::command));
            if (parser.isSet(ownKeys))
                keys->record(KeyCombo(12, KeyCombo::control));
        }
    });
    if (!parser.isSet(screenshot))
        return app.exec();
    // Both timers start before the loop runs, so the picture comes about a second after the
    // options were applied at 500 milliseconds, which leaves time for opened menus and forms to be
    // drawn.
    QTimer::singleShot(1500, &app, [&] {
        // The file format follows from the name's ending, so a name with an unknown one is not
        // saved and the program returns 1.
        result = host.window()->grabWindow().save(parser.value(screenshot)) ? 0 : 1;
        app.quit();
    });
    app.exec();
    return result;
}
