/*
 * Builds an UpdateController whose surroundings a test can set and read. A test fills in script,
 * environment, preferences and the other inputs, then calls make(), which passes them on together
 * with callbacks that point back into the rig. From then on settle() runs what is queued in Qt's
 * event loop and runDelayed() runs what was put off by time, while events, shows, hides and
 * remembered tell what the controller did.
 */
#pragma once

#include "Printers.h"
#include "Updates/SimulatedUpdateEngine.h"
#include "Updates/UpdateController.h"

#include <QCoreApplication>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimeZone>
#include <memory>

namespace Lumivane::Testing {

// An update controller over the simulated engine, with the window, the clock's delays and the
// recorder replaced by lists the test reads. The application is inactive unless the test says not.
struct UpdateRig
{
    // The installed version is 100, so items the tests offer as 200 or 201 count as newer.
    static UpdateController::Environment served()
    {
        return { .testFeed = std::nullopt,
            .testInstallVariable = false,
            .feedURL = QStringLiteral("https://updates.example.org/feed.json"),
            .bundleIdentifier = QStringLiteral("com.orrewick.lumivane"),
            .installedVersion = QStringLiteral("100"),
            .systemVersion = QStringLiteral("6.1") };
    }

    static UpdateError error(int code, const QString& description = {})
    {
        UpdateError error;
        error.code = code;
        error.description = description;
        return error;
    }

    static UpdateItem item(const QString& version, const QString& display)
    {
        UpdateItem item;
        item.version = version;
        item.displayVersion = display;
        return item;
    }

    QTemporaryDir folder;
    // Must follow folder, because members are set up in order and this one asks folder for its
    // path. It is also destroyed first, so the file is closed before its directory is removed.
    QSettings preferences { folder.filePath(QStringLiteral("preferences.conf")), QSettings::IniFormat };
    SimulatedUpdateEngine::Script script;
    UpdateController::Environment environment = served();
    bool makesEngine = true;
    // Not owned, and null until make() has run the maker with makesEngine true.
    SimulatedUpdateEngine* engine = nullptr;
    QStringList events;
    QList<std::pair<std::chrono::milliseconds, std::function<void()>>> delayed;
    int shows = 0;
    int hides = 0;
    bool windowVisible = false;
    int remembered = 0;
    UpdateAutoInstall::Facts facts;
    QDateTime now = QDateTime(QDate(2026, 3, 4), QTime(14, 30), QTimeZone::utc());
    // Declared last so that it is destroyed first, while the members its callbacks use still
    // exist.
    std::unique_ptr<UpdateController> controller;

    void make()
    {
        controller = std::make_unique<UpdateController>(UpdateController::Services {
            .maker = [this](UpdateUserDriver& driver,
                         UpdateEngineDelegate& delegate) -> std::unique_ptr<UpdateEngine> {
                if (!makesEngine)
                    return nullptr;
                auto made = std::make_unique<SimulatedUpdateEngine>(driver, delegate, script);
                engine = made.get();
                return made;
            },
            .environment = environment,
            .preferences = &preferences,
            .record =
                [this](const QString& event, const QMap<QString, QString>& fields) {
                    // Gives the event and then its fields in key order, as in "update-error
                    // domain=lumivane.update errorCode=1000".
                    QStringList parts { event };
                    for (auto it = fields.cbegin(); it != fields.cend(); ++it)
                        parts << it.key() + QLatin1Char('=') + it.value();
                    events << parts.join(QLatin1Char(' '));
                },
            .now = [this] { return now; },
            .later =
                [this](std::chrono::milliseconds delay, std::function<void()> action) {
                    delayed.append({ delay, std::move(action) });
                },
            .rememberSettings = [this] { ++remembered; },
            .window = { .show = [this] { ++shows, windowVisible = true; },
                .hide = [this] { ++hides, windowVisible = false; },
                .visible = [this] { return windowVisible; } },
            .autoInstall = { .facts = [this] { return facts; },
                .later =
                    [this](std::chrono::milliseconds delay, std::function<void()> action) {
                        delayed.append({ delay, std::move(action) });
                    },
                .followApplication = false },
        });
    }

    // Runs what the engine and the controller queued for after the current call.
    static void settle()
    {
        // Work that queues more work needs further rounds; the fixed number keeps an endless chain
        // from hanging the test.
        for (int round = 0; round < 100; ++round)
            QCoreApplication::processEvents();
    }

    void runDelayed()
    {
        // The list is emptied before the first action runs, so an action that queues another adds
        // to the new list, which waits for the next call.
        for (const auto& [delay, action] : std::exchange(delayed, {}))
            action();
    }

    UpdateSession& session() { return controller->driver().session(); }
    // Matches the start of an event, so trailing fields can be left out, but "errorCode=100" would
    // also match "errorCode=1000".
    bool recorded(const QString& prefix) const
    {
        return std::any_of(
            events.cbegin(), events.cend(), [&](const QString& event) { return event.startsWith(prefix); });
    }
};

} // namespace Lumivane::Testing
