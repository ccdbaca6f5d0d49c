/*
 * Runs several SingleInstance objects in one process on a private D-Bus, each with its own
 * connection, and checks what claim returns. The first claim takes the service name; a later one
 * passes its URLs to the owner, which emits urlsOpened, or reopened when there are none. The other
 * results cover an owner that turns the URLs down, one that does not answer, and no bus at all.
 * Handlers are connected before the claims that set them off.
 */
#include "Lumivane/SingleInstance.h"

#include "Lumivane/AppURL.h"
#include "Lumivane/HandOver.h"
#include "common/PrivateBus.h"
#include "common/RunUntil.h"

#include <QCoroTask>
#include <QDBusConnectionInterface>
#include <csignal>
#include <gtest/gtest.h>

namespace Lumivane {
namespace {

using Testing::PrivateBus;
using Testing::runUntil;
using Claim = SingleInstance::Claim;

class SingleInstanceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Skipping in SetUp also keeps the test body from running, so a machine without the tools
        // reports a skip and not a failure.
        if (const QString missing = PrivateBus::missingTools(); !missing.isEmpty())
            GTEST_SKIP() << missing.toStdString();
        ASSERT_TRUE(bus.start()) << bus.error().toStdString();
    }

    // Qt keeps connections by name for the whole process. Without this, a later test asking for
    // "first" would get the old connection to a bus that is gone. It runs before the bus member is
    // destroyed.
    void TearDown() override
    {
        for (const QString& name : connections)
            QDBusConnection::disconnectFromBus(name);
    }

    // A connection of its own, as another process would have.
    QDBusConnection connect(const QString& name)
    {
        connections.append(name);
        return QDBusConnection::connectToBus(bus.address(), name);
    }

    Claim claim(SingleInstance& instance, const QStringList& urls)
    {
        // waitFor runs an event loop until the claim is done, which lets the owner, living in this
        // same thread, answer the request meanwhile.
        return QCoro::waitFor(instance.claim(urls));
    }

    PrivateBus bus;
    QStringList connections;
};

TEST_F(SingleInstanceTest, TheFirstOwnsTheNameAndLaterOnesHandOverAndReopen)
{
    SingleInstance first(connect(QStringLiteral("first")));
    QList<QStringList> opened;
    int reopened = 0;
    QObject::connect(
        &first, &SingleInstance::urlsOpened, [&](const QStringList& urls) { opened.append(urls); });
    QObject::connect(&first, &SingleInstance::reopened, [&] { ++reopened; });
    ASSERT_EQ(claim(first, {}), Claim::first);

    SingleInstance second(connect(QStringLiteral("second")));
    const QStringList urls { QStringLiteral("lumivane://settings/keys"),
        QStringLiteral("lumivane://welcome") };
    EXPECT_EQ(claim(second, urls), Claim::forwarded);
    SingleInstance third(connect(QStringLiteral("third")));
    EXPECT_EQ(claim(third, {}), Claim::forwarded);

    EXPECT_TRUE(runUntil([&] { return !opened.isEmpty() && reopened == 1; }));
    // Both URLs arrive in one list and in order, and the third start, which had none, adds no
    // empty list.
    EXPECT_EQ(opened, QList<QStringList> { urls });
    EXPECT_EQ(reopened, 1);
}

TEST_F(SingleInstanceTest, TheNameIsFreeAgainWhenTheFirstEnds)
{
    // This connection outlives the first instance, so it can still ask the bus who holds the name.
    QDBusConnection watcher = connect(QStringLiteral("watcher"));
    {
        SingleInstance first(connect(QStringLiteral("first")));
        ASSERT_EQ(claim(first, {}), Claim::first);
        EXPECT_TRUE(watcher.interface()->isServiceRegistered(SingleInstance::serviceName()).value());
    }
    // The fixture drops the "first" connection only in TearDown, so the end of the instance itself
    // has to free the name.
    EXPECT_TRUE(runUntil(
        [&] { return !watcher.interface()->isServiceRegistered(SingleInstance::serviceName()).value(); }));
    SingleInstance next(connect(QStringLiteral("next")));
    EXPECT_EQ(claim(next, {}), Claim::first);
}

TEST_F(SingleInstanceTest, AnOwnerThatDoesNotAnswerIsNeverRunBeside)
{
    // A stopped process can't reply, so claims against it end only when this limit runs out.
    const std::chrono::milliseconds shortWait(300);
    QDBusConnection watcher = connect(QStringLiteral("watcher"));
    for (const bool frozen : { false, true }) {
        SCOPED_TRACE(frozen ? "a process stopped while it holds the name" : "a holder that exports nothing");
        // The second turn gets the same connection back, since the name "owner" is already known
        // to Qt.
        QDBusConnection owner = connect(QStringLiteral("owner"));
        pid_t stopped = 0;
        if (frozen) {
            // The mock needs its Reopen method before it is stopped, as it could not take the
            // request afterwards. Being stopped is then the only reason it does not answer.
            ASSERT_TRUE(bus.startMock(SingleInstance::serviceName(), SingleInstance::objectPath(),
                SingleInstance::serviceName()));
            ASSERT_TRUE(bus.addMethod(SingleInstance::serviceName(), SingleInstance::objectPath(),
                SingleInstance::serviceName(), QStringLiteral("Reopen"), {}, {}));
            stopped = pid_t(watcher.interface()->servicePid(SingleInstance::serviceName()).value());
            // kill with 0 would signal the test's own process group, and a negative number another
            // group, so the test must not go on without a real process ID.
            ASSERT_GT(stopped, 0);
            ASSERT_EQ(::kill(stopped, SIGSTOP), 0);
        } else {
            ASSERT_TRUE(owner.interface()->registerService(SingleInstance::serviceName()).isValid());
        }

        for (const QStringList& urls :
            { QStringList {}, QStringList { QStringLiteral("lumivane://settings") } }) {
            SingleInstance later(
                connect(QStringLiteral("later-%1-%2").arg(frozen).arg(urls.size())), shortWait);
            EXPECT_EQ(claim(later, urls), Claim::notAnswering);
        }
        // Continued first, because a stopped process does not act on an ordinary request to end
        // until it runs again.
        if (frozen) {
            ::kill(stopped, SIGCONT);
            bus.stopMock(SingleInstance::serviceName());
        } else {
            owner.interface()->unregisterService(SingleInstance::serviceName());
        }
        // The next turn's owner can take the name only once the bus has let go of this one.
        EXPECT_TRUE(runUntil([&] {
            return !watcher.interface()->isServiceRegistered(SingleInstance::serviceName()).value();
        }));
    }
}

TEST_F(SingleInstanceTest, OpenTakesAFewShortURLsAndTurnsDownMore)
{
    SingleInstance first(connect(QStringLiteral("first")));
    QList<QStringList> opened;
    QObject::connect(
        &first, &SingleInstance::urlsOpened, [&](const QStringList& urls) { opened.append(urls); });
    ASSERT_EQ(claim(first, {}), Claim::first);

    // Padded with x to exactly the permitted length, so the one x added in the last case makes it
    // one too long.
    const QString longest = QStringLiteral("lumivane://settings/")
                                .leftJustified(SingleInstance::maximumURLLength, QLatin1Char('x'));
    struct Case
    {
        const char* name;
        QStringList urls;
        Claim claim;
    };
    // A list is taken or refused as a whole: in the last case the first URL is fine, yet nothing
    // is opened.
    const Case cases[] = {
        { "as many as may be, each as long as may be", QStringList(SingleInstance::maximumURLs, longest),
            Claim::forwarded },
        { "one URL too many",
            QStringList(SingleInstance::maximumURLs + 1, QStringLiteral("lumivane://settings")),
            Claim::refused },
        { "one URL too long", { QStringLiteral("lumivane://settings"), longest + QLatin1Char('x') },
            Claim::refused },
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The same first instance serves every case, so what the previous one opened has to be
        // cleared.
        opened.clear();
        SingleInstance later(connect(QStringLiteral("later-%1").arg(index++)));
        EXPECT_EQ(claim(later, c.urls), c.claim);
        // Open answers after it has passed the URLs on.
        EXPECT_EQ(
            opened, c.claim == Claim::forwarded ? QList<QStringList> { c.urls } : QList<QStringList> {});
    }
}

TEST_F(SingleInstanceTest, ALaterStartHandsOverTheSettingsPaneItWasAskedFor)
{
    SingleInstance first(connect(QStringLiteral("first")));
    QList<QStringList> opened;
    QObject::connect(
        &first, &SingleInstance::urlsOpened, [&](const QStringList& urls) { opened.append(urls); });
    ASSERT_EQ(claim(first, {}), Claim::first);

    struct Case
    {
        QStringList arguments;
        QList<std::optional<SettingsPane>> panes;
    };
    // The option without a pane name means the general pane. A URL and the option can be given
    // together, and the panes come out in the order of the arguments.
    const Case cases[] = {
        { { QStringLiteral("--open-settings"), QStringLiteral("sound") }, { SettingsPane::sound } },
        { { QStringLiteral("--open-settings"), QStringLiteral("schedules") }, { SettingsPane::schedules } },
        { { QStringLiteral("--open-settings") }, { SettingsPane::general } },
        { { QStringLiteral("lumivane://settings/keys"), QStringLiteral("--open-settings"),
              QStringLiteral("log") },
            { SettingsPane::keys, SettingsPane::log } },
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.join(QLatin1Char(' ')).toStdString());
        opened.clear();
        SingleInstance later(connect(QStringLiteral("later-%1").arg(index++)));
        // The program's name goes in front, as handOverURLs is given the full argument list and
        // not just the options.
        EXPECT_EQ(claim(later, handOverURLs(QStringList { QStringLiteral("lumivane") } + c.arguments)),
            Claim::forwarded);
        // An assertion, because opened.front() must not be reached with an empty list.
        ASSERT_TRUE(runUntil([&] { return !opened.isEmpty(); }));
        QList<std::optional<SettingsPane>> panes;
        for (const QString& url : opened.front()) {
            const std::optional<AppURL> parsed = AppURL::parse(url);
            ASSERT_TRUE(parsed);
            EXPECT_EQ(parsed->opens, AppURL::Opens::settings);
            panes.append(parsed->pane);
        }
        EXPECT_EQ(panes, c.panes);
    }
}

TEST_F(SingleInstanceTest, WithoutABusTheProcessRunsAlone)
{
    // No connection was opened under this name, so the object is not connected and the claim has
    // no bus to ask.
    SingleInstance alone(QDBusConnection(QStringLiteral("no-such-connection")));
    EXPECT_EQ(claim(alone, { QStringLiteral("lumivane://settings") }), Claim::unavailable);
}

} // namespace
} // namespace Lumivane
