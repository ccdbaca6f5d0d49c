#include "AppTestSupport.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <csignal>
#include <gtest/gtest.h>

namespace Lumivane {
namespace {

using Testing::diagnostics;
using Testing::eventNames;

// The application as a process of its own on the simulated machine: it launches, and a SIGTERM or a
// SIGINT goes through its quitting, which records "terminated" last.
TEST(ApplicationProcess, QuitsThroughItsOwnPathOnTerminationSignals)
{
    for (const int signal : { SIGTERM, SIGINT }) {
        SCOPED_TRACE(signal);
        QTemporaryDir support;
        ASSERT_TRUE(support.isValid());
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("LUMIVANE_SUPPORT_DIR"), support.path());
        // Its preferences go there too, not into the user's own.
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), support.path());
        environment.insert(QStringLiteral("LUMIVANE_PLATFORM"), QStringLiteral("simulated"));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
        // No session bus: the process runs alone and never meets another instance.
        environment.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
        QProcess process;
        process.setProcessEnvironment(environment);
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

} // namespace
} // namespace Lumivane
