#include "AppTestSupport.h"
#include "Lumivane/SingleInstance.h"
#include "common/PrivateBus.h"

#include <QDBusConnectionInterface>
#include <QDeadlineTimer>
#include <QFile>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <csignal>
#include <gtest/gtest.h>
#include <optional>

namespace Lumivane {
namespace {

using Testing::diagnostics;
using Testing::eventNames;

// The program's environment with no session bus: it runs alone and never meets another instance.
QProcessEnvironment aloneOnTheSimulatedMachine(const QString& support)
{
    QProcessEnvironment environment = Testing::programEnvironment(support);
    environment.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    return environment;
}

// Whether the process ends on its own within a minute; one that does not is killed.
bool endsOnItsOwn(QProcess& process)
{
    if (process.waitForFinished(60000))
        return true;
    process.kill();
    process.waitForFinished();
    return false;
}

// The application as a process of its own on the simulated machine: it launches, and a SIGTERM or a
// SIGINT goes through its quitting, which records "terminated" last.
TEST(ApplicationProcess, QuitsThroughItsOwnPathOnTerminationSignals)
{
    for (const int signal : { SIGTERM, SIGINT }) {
        SCOPED_TRACE(signal);
        QTemporaryDir support;
        ASSERT_TRUE(support.isValid());
        QProcess process;
        process.setProcessEnvironment(aloneOnTheSimulatedMachine(support.path()));
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(QStringLiteral(LUMIVANE_EXECUTABLE), {});
        ASSERT_TRUE(process.waitForStarted());

        const QDeadlineTimer deadline(std::chrono::seconds(60));
        while (!eventNames(diagnostics(support.path())).contains(QStringLiteral("launched"))
            && !deadline.hasExpired() && process.state() == QProcess::Running)
            QThread::msleep(50);
        ASSERT_TRUE(eventNames(diagnostics(support.path())).contains(QStringLiteral("launched")));

        ::kill(pid_t(process.processId()), signal);
        ASSERT_TRUE(process.waitForFinished(60000));
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(process.exitCode(), 0);
        const QStringList names = eventNames(diagnostics(support.path()));
        EXPECT_EQ(names.count(QStringLiteral("terminated")), 1);
        EXPECT_EQ(names.last(), QStringLiteral("terminated"));
    }
}

// While another process holds the name, a start that gets no answer from it says so and never runs.
TEST(ApplicationProcess, ASecondStartNeverRunsBesideAnInstanceThatDoesNotAnswer)
{
    if (const QString missing = Testing::PrivateBus::missingTools(); !missing.isEmpty())
        GTEST_SKIP() << missing.toStdString();
    Testing::PrivateBus bus;
    ASSERT_TRUE(bus.start()) << bus.error().toStdString();
    // Holds the name and answers nothing that is asked of it.
    QDBusConnection owner = QDBusConnection::connectToBus(bus.address(), QStringLiteral("stuck-owner"));
    ASSERT_TRUE(owner.interface()->registerService(SingleInstance::serviceName()).isValid());

    QTemporaryDir support;
    ASSERT_TRUE(support.isValid());
    QProcessEnvironment environment = Testing::programEnvironment(support.path());
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.address());
    for (const QStringList& arguments :
        { QStringList {}, QStringList { QStringLiteral("--open-settings"), QStringLiteral("sound") } }) {
        SCOPED_TRACE(arguments.join(QLatin1Char(' ')).toStdString());
        QProcess process;
        process.setProcessEnvironment(environment);
        process.start(QStringLiteral(LUMIVANE_EXECUTABLE), arguments);
        ASSERT_TRUE(process.waitForStarted());
        ASSERT_TRUE(endsOnItsOwn(process)) << "it ran beside the other";
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
        EXPECT_NE(process.exitCode(), 0);
        EXPECT_TRUE(process.readAllStandardError().contains("Lumivane is running but not answering"));
        EXPECT_FALSE(eventNames(diagnostics(support.path())).contains(QStringLiteral("launched")));
    }
    QDBusConnection::disconnectFromBus(QStringLiteral("stuck-owner"));
}

// Without a session bus, a second start on the same support folder says so and ends; the first runs on,
// and once it is gone, however it ended, the next start runs. With the runtime folder and without it.
TEST(ApplicationProcess, WithoutASessionBusASecondStartOnTheSameFolderNeverRuns)
{
    for (const bool runtimeFolder : { true, false }) {
        SCOPED_TRACE(runtimeFolder ? "runtime folder" : "no runtime folder");
        QTemporaryDir support;
        QTemporaryDir runtime;
        ASSERT_TRUE(support.isValid() && runtime.isValid());
        QProcessEnvironment environment = aloneOnTheSimulatedMachine(support.path());
        // A bus address that leads nowhere, as a desktop that lost its bus has.
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
            QStringLiteral("unix:path=") + runtime.filePath(QStringLiteral("no-bus")));
        if (runtimeFolder)
            environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
        else
            environment.remove(QStringLiteral("XDG_RUNTIME_DIR"));
        const auto launches
            = [&] { return eventNames(diagnostics(support.path())).count(QStringLiteral("launched")); };
        const auto start = [&](QProcess& process) {
            process.setProcessEnvironment(environment);
            process.start(QStringLiteral(LUMIVANE_EXECUTABLE), {});
            return process.waitForStarted();
        };

        QProcess first;
        first.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        ASSERT_TRUE(start(first));
        const QDeadlineTimer deadline(std::chrono::seconds(60));
        while (launches() == 0 && !deadline.hasExpired() && first.state() == QProcess::Running)
            QThread::msleep(50);
        ASSERT_EQ(launches(), 1);

        QProcess second;
        ASSERT_TRUE(start(second));
        ASSERT_TRUE(endsOnItsOwn(second)) << "it ran beside the first";
        EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
        EXPECT_NE(second.exitCode(), 0);
        const QString said = QString::fromLocal8Bit(second.readAllStandardError());
        EXPECT_TRUE(said.contains(
            QStringLiteral("Lumivane is already running with the support folder ") + support.path()))
            << said.toStdString();
        EXPECT_EQ(launches(), 1);
        EXPECT_EQ(first.state(), QProcess::Running);

        // A crash frees the folder: the next start runs.
        first.kill();
        ASSERT_TRUE(first.waitForFinished(60000));
        QProcess third;
        third.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        ASSERT_TRUE(start(third));
        while (launches() < 2 && !deadline.hasExpired() && third.state() == QProcess::Running)
            QThread::msleep(50);
        EXPECT_EQ(launches(), 2);
        ::kill(pid_t(third.processId()), SIGTERM);
        ASSERT_TRUE(third.waitForFinished(60000));
        EXPECT_EQ(third.exitCode(), 0);
    }
}

TEST(ApplicationProcess, DeclaresTheProjectsVersion)
{
    QTemporaryDir support;
    ASSERT_TRUE(support.isValid());
    QProcess process;
    process.setProcessEnvironment(aloneOnTheSimulatedMachine(support.path()));
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(QStringLiteral(LUMIVANE_EXECUTABLE), {});
    ASSERT_TRUE(process.waitForStarted());

    const auto launched = [&]() -> std::optional<QJsonObject> {
        for (const QJsonObject& event : diagnostics(support.path())) {
            if (event.value(QStringLiteral("event")).toString() == QLatin1String("launched"))
                return event;
        }
        return std::nullopt;
    };
    const QDeadlineTimer deadline(std::chrono::seconds(60));
    while (!launched() && !deadline.hasExpired() && process.state() == QProcess::Running)
        QThread::msleep(50);
    ::kill(pid_t(process.processId()), SIGTERM);
    ASSERT_TRUE(process.waitForFinished(60000));
    ASSERT_TRUE(launched());
    EXPECT_EQ(
        launched()->value(QStringLiteral("version")).toString(), QStringLiteral(LUMIVANE_PROJECT_VERSION));
}

// "--screenshot" pictures the window that "--open-settings" opens; when no window is coming, the
// process says why and fails rather than waiting.
TEST(ApplicationProcess, AScreenshotWithoutAWindowFailsWithTheReason)
{
    QTemporaryDir support;
    ASSERT_TRUE(support.isValid());
    // The walkthrough has been seen, so nothing opens a window at launch.
    QFile settings(support.filePath(QStringLiteral("settings.json")));
    ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
    settings.write(R"({"hasSeenWelcome": true})");
    settings.close();
    const QString picture = support.filePath(QStringLiteral("picture.png"));

    QProcess process;
    process.setProcessEnvironment(aloneOnTheSimulatedMachine(support.path()));
    process.start(QStringLiteral(LUMIVANE_EXECUTABLE), { QStringLiteral("--screenshot"), picture });
    ASSERT_TRUE(process.waitForStarted());
    ASSERT_TRUE(endsOnItsOwn(process)) << "still waiting for a window";
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_NE(process.exitCode(), 0);
    EXPECT_TRUE(process.readAllStandardError().contains("--open-settings"));
    EXPECT_FALSE(QFile::exists(picture));
}

} // namespace
} // namespace Lumivane
