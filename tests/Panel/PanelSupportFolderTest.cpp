/*
 * Runs PanelSupportFolder::reveal on a private D-Bus, first with no file manager there and then
 * with a mock one. The open callback records the URL it is given, so the test can tell which of
 * the two ways was taken.
 */
#include "Panel/PanelSupportFolder.h"

#include "common/PrivateBus.h"
#include "common/RunUntil.h"

#include <QObject>
#include <gtest/gtest.h>
#include <optional>

using namespace Lumivane;
using namespace Lumivane::Testing;

namespace {

const QString fileManager = QStringLiteral("org.freedesktop.FileManager1");
const QString fileManagerPath = QStringLiteral("/org/freedesktop/FileManager1");

} // namespace

TEST(PanelSupportFolderTest, TheFileManagerShowsTheFolderElseItIsOpened)
{
    if (!PrivateBus::missingTools().isEmpty())
        GTEST_SKIP() << PrivateBus::missingTools().toStdString();
    PrivateBus bus;
    ASSERT_TRUE(bus.start()) << bus.error().toStdString();
    QObject context;
    std::optional<QUrl> opened;
    const auto open = [&](const QUrl& url) { opened = url; };

    // No file manager on the bus: the folder is opened instead.
    PanelSupportFolder::reveal(QStringLiteral("/tmp/support folder"), &context, open, bus.connection());
    ASSERT_TRUE(runUntil([&] { return opened.has_value(); }));
    EXPECT_EQ(*opened, QUrl::fromLocalFile(QStringLiteral("/tmp/support folder")));

    ASSERT_TRUE(bus.startMock(fileManager, fileManagerPath, fileManager));
    ASSERT_TRUE(bus.addMethod(fileManager, fileManagerPath, fileManager, QStringLiteral("ShowItems"),
        QStringLiteral("ass"), QString()));
    // The first reveal left a URL here; it must be cleared for the last check to speak of the
    // second reveal alone.
    opened.reset();
    PanelSupportFolder::reveal(QStringLiteral("/tmp/support folder"), &context, open, bus.connection());
    ASSERT_TRUE(runUntil(
        [&] { return !bus.methodCalls(fileManager, fileManagerPath, QStringLiteral("ShowItems")).empty(); }));
    const auto calls = bus.methodCalls(fileManager, fileManagerPath, QStringLiteral("ShowItems"));
    // The mock keeps a log of its calls, and a single entry shows that one reveal asks once.
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].at(0).toStringList(), QStringList { QStringLiteral("file:///tmp/support folder") });
    // The call answered: nothing is opened.
    QEventLoop loop;
    // A fallback would arrive through the event loop, so the loop runs for 200 ms to give it time
    // before its absence is checked.
    QTimer::singleShot(200, &loop, &QEventLoop::quit);
    loop.exec();
    EXPECT_FALSE(opened.has_value());
}
