#include "Linux/SpawnedKeyHelper.h"

#include "KeyHelper/KeyHelperProtocol.h"
#include "common/PrivateBus.h"

#include <QFile>
#include <QTemporaryDir>
#include <cstdlib>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace Lumivane;
using namespace Lumivane::KeyHelperProtocol;
using namespace Lumivane::Testing;

namespace {

TEST(SpawnedKeyHelperTest, NamesTheInstalledHelper)
{
    EXPECT_EQ(SpawnedKeyHelper::installedProgram(), LUMIVANE_KEY_HELPER_PATH);
}

TEST(SpawnedKeyHelperTest, StartsTheHelperOnItsEndOfThePairAndEndsItWithTheConnection)
{
    if (const QString missing = PrivateBus::missingTools(); !missing.isEmpty())
        GTEST_SKIP() << missing.toStdString();
    // A system bus without logind: the helper refuses, and never reaches the machine's devices.
    PrivateBus bus;
    ASSERT_TRUE(bus.start()) << bus.error().toStdString();
    ::setenv("DBUS_SYSTEM_BUS_ADDRESS", bus.address().toUtf8().constData(), 1);
    SpawnedKeyHelper launcher(LUMIVANE_KEY_HELPER_EXECUTABLE);
    auto connection = launcher.launch();
    ::unsetenv("DBUS_SYSTEM_BUS_ADDRESS");
    ASSERT_NE(connection, nullptr);
    EXPECT_TRUE(::fcntl(connection->fd(), F_GETFD) & FD_CLOEXEC);
    pollfd fd { connection->fd(), POLLIN, 0 };
    ASSERT_EQ(TEMP_FAILURE_RETRY(::poll(&fd, 1, 30000)), 1);
    Record record {};
    ASSERT_EQ(TEMP_FAILURE_RETRY(::recv(connection->fd(), record.data(), record.size(), 0)),
        ssize_t(record.size()));
    EXPECT_EQ(decodeReport(record), Report(State::refused));
    // Gone, the connection has waited for the helper's end.
    connection.reset();

    EXPECT_EQ(SpawnedKeyHelper("/nonexistent/lumivane-key-helper").launch(), nullptr);
}

TEST(SpawnedKeyHelperTest, AHelperStoppedAsItEndsIsWokenAndWaitedFor)
{
    // Stands in for a helper that a Ctrl+Z stops just as its caller lets it go.
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString program = folder.filePath(QStringLiteral("stops-at-its-end"));
    QFile script(program);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write("#!/bin/sh\ncat > /dev/null\nkill -STOP $$\n");
    script.close();
    ASSERT_TRUE(script.setPermissions(QFile::ReadOwner | QFile::ExeOwner));
    auto connection = SpawnedKeyHelper(program.toStdString()).launch();
    ASSERT_NE(connection, nullptr);
    // Returns once the helper has ended.
    connection.reset();
}

} // namespace
