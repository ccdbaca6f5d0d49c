/*
 * Runs the update engine from feed to installed copy, with real files in a temporary home and an
 * HTTPS server on loopback. The fixture's release() packs and signs an archive, publish() puts
 * feed, archive and notes on the server, and makeEngine() starts an engine tied to the recording
 * driver and delegate. A test sets routes, answers and time first, then asks for a check and waits
 * for a finished cycle or a held reply. Settings and downloads in the home folder outlast an
 * engine, so a second engine can play the next launch.
 */
#include "Updates/Engine/FeedUpdateEngine.h"

#include "EngineRecorders.h"
#include "UpdateTestSupport.h"
#include "Updates/Engine/UpdateFeed.h"
#include "Updates/ReleaseNotes.h"
#include "common/LocalHttpsServer.h"
#include "common/RunUntil.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <map>

using namespace Lumivane;
using namespace Lumivane::Testing;
using Choice = UpdateUserDriver::Choice;
using Reply = LocalHttpsServer::Reply;

namespace {

// An installed copy of build 100 in a prefix of its own in a home folder, a release server on loopback
// offering build 101, and an engine set up as the application sets it up.
class FeedUpdateEngineTest : public testing::Test
{
public:
    void SetUp() override
    {
        ASSERT_TRUE(home.isValid());
        ASSERT_TRUE(makeInstall(root, QStringLiteral("100")));
        // The server must listen before release() is called, because the feed holds addresses that
        // url() makes from it.
        ASSERT_TRUE(server.listen());
        release(QStringLiteral("101"), QStringLiteral("101"));
    }

    // Puts an archive of `inside` on the server, offered in the feed as `offered`.
    void release(const QString& offered, const QString& inside)
    {
        // The source folder goes away on return; the packed bytes in archive are what remains.
        const QTemporaryDir source;
        ASSERT_TRUE(makeInstall(source.path(), inside));
        archive = makeArchive(source.path());
        ASSERT_FALSE(archive.isEmpty());
        // Starts from an empty item, so a description or a length changed by an earlier case does
        // not carry over.
        item = UpdateItem {};
        item.version = offered;
        item.displayVersion = QStringLiteral("1.") + offered;
        item.releaseNotesURL = server.url(QStringLiteral("/notes.html"));
        // Signed for the offered build, whatever is inside. release("101", "99") therefore gives a
        // properly signed archive whose contents are the wrong build.
        item.enclosure = key.enclose(archive, offered, server.url(QStringLiteral("/lumivane.tar.gz")));
        publish();
    }

    void publish()
    {
        // Whole replies are replaced, which also resets a status or behaviour set on a route
        // before. A test that spoils a route must do it after this call; one that changes the item
        // or the archive must publish again.
        routes[QByteArrayLiteral("/feed.json")] = Reply { .body = UpdateFeed::document({ item }) };
        routes[QByteArrayLiteral("/lumivane.tar.gz")]
            = Reply { .contentType = "application/gzip", .body = archive };
        routes[QByteArrayLiteral("/notes.html")]
            = Reply { .contentType = "text/html", .body = "<p>Notes</p>" };
    }

    FeedUpdateEngine::Setup setup(const QString& build = QStringLiteral("100"))
    {
        // The functions capture the fixture and read its fields when called, so a test can change
        // the time, the free space or the launch result while an engine exists. The extra
        // certificate authority lets the engine accept the local server's certificate.
        return { .feed = server.url(QStringLiteral("/feed.json")),
            .publicKey = key.publicKey(),
            .extraCertificates = LocalHttpsServer::caFile(),
            .build = build,
            .programPath = program,
            .home = home.path(),
            .settingsFile = home.path() + QStringLiteral("/config/updates.ini"),
            .cacheFolder = home.path() + QStringLiteral("/cache/updates"),
            .launch =
                [this](const QString& path, const QStringList& arguments) {
                    log << QStringLiteral("launch ") + path
                            + (arguments.isEmpty() ? QString() : u' ' + arguments.join(u' '));
                    return launches;
                },
            .quit = [this] { log << QStringLiteral("quit"); },
            .now = [this] { return now; },
            .freeSpace = [this](const QString&) { return freeSpace; } };
    }

    // Starts an engine and allows its automatic checks. The settings file is shared by every
    // engine of a test, so a second call behaves like the next launch and not like a first one.
    std::unique_ptr<FeedUpdateEngine> makeEngine(const QString& build = QStringLiteral("100"))
    {
        auto engine = std::make_unique<FeedUpdateEngine>(setup(build), driver, delegate);
        EXPECT_FALSE(engine->start());
        engine->setAutomaticChecks(true);
        return engine;
    }

    bool waitForCycles(int count)
    {
        // Compares the total since the count was last set to 0, so a second cycle in the same test
        // is waited for with 2.
        return runUntil([&] { return delegate.cyclesFinished >= count; });
    }

    QStringList cacheFiles() const
    {
        // Hidden files are included so that a partial download under a dot name would show up as
        // well.
        return QDir(home.path() + QStringLiteral("/cache/updates")).entryList(QDir::Files | QDir::Hidden);
    }

    QStringList besideRoot() const
    {
        // Lists the folder that holds the install, so incoming and previous folders left there by
        // an install are seen too.
        return QDir(home.path() + QStringLiteral("/Apps"))
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    }

    QString installedBuild(const QString& folder) const
    {
        return QString::fromUtf8(readAll(folder + QStringLiteral("/share/lumivane/build")).trimmed());
    }

    // Declared before the server, whose handler looks up a route on each request; a changed route
    // takes effect from the next request on.
    std::map<QByteArray, Reply> routes;
    LocalHttpsServer server { [this](const LocalHttpsServer::Request& request) {
        const auto route = routes.find(request.path);
        return route != routes.end() ? route->second
                                     : Reply { .status = 404, .contentType = "text/html", .body = {} };
    } };
    // The paths below are built from this folder, so it has to come first.
    QTemporaryDir home;
    QString root = home.path() + QStringLiteral("/Apps/lumivane");
    QString program = root + QStringLiteral("/bin/lumivane");
    SigningKey key;
    QByteArray archive;
    UpdateItem item;
    // A fixed time in UTC, moved by hand in the tests, so the daily interval can be checked to the
    // hour.
    QDateTime now = QDateTime(QDate(2026, 12, 1), QTime(12, 0), Qt::UTC);
    bool launches = true;
    // What the cache's file system has free; negative: unknown.
    qint64 freeSpace = -1;
    // Comes before the driver and the delegate, which keep references to it.
    QStringList log;
    RecordingDriver driver { log };
    // The delegate goes on comparing with build 100 even when an engine is set up as build 101.
    RecordingDelegate delegate { log, QStringLiteral("100") };
};

} // namespace

TEST_F(FeedUpdateEngineTest, AProbeTellsOnlyTheDelegate)
{
    struct Case
    {
        const char* name;
        std::optional<Reply> feed;
        QStringList heard;
    };
    // The lists are the whole log of a probe, so any call to the driver would make a case fail.
    // The server error carries a valid empty feed, which shows that the status decides: it gives
    // 1000 and not the 1001 of a feed without updates.
    const Case cases[] = {
        { "found", std::nullopt, { "did find 101", "finished probe ok" } },
        { "none", Reply { .body = R"({"items":[]})" }, { "did not find", "finished probe 1001" } },
        { "server error", Reply { .status = 500, .body = R"({"items":[]})" }, { "finished probe 1000" } },
        { "malformed", Reply { .body = R"({"items":[{"version":"101"}]})" }, { "finished probe 1002" } },
        { "not JSON", Reply { .body = "<html>" }, { "finished probe 1002" } },
    };
    const auto engine = makeEngine();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Puts the sound feed back after the case before; the case's own feed then replaces it.
        publish();
        if (c.feed)
            routes[QByteArrayLiteral("/feed.json")] = *c.feed;
        log.clear();
        delegate.cyclesFinished = 0;
        engine->probe();
        ASSERT_TRUE(waitForCycles(1));
        EXPECT_EQ(log, c.heard);
    }
    // Nothing but the feed was fetched, and nothing counts as a check.
    for (const auto& request : server.requests())
        EXPECT_EQ(request.path, "/feed.json");
    // A probe must leave the date unset, or it would put off the next automatic check.
    EXPECT_FALSE(engine->lastCheckDate());
}

TEST_F(FeedUpdateEngineTest, TheDownloadReportsItsProgressAndACancelStopsIt)
{
    const auto engine = makeEngine();
    // Leaves the question before the install open, so the download and the extraction can be
    // looked at with the cycle still running.
    driver.readyAnswer.reset();
    engine->checkForUpdates();
    ASSERT_TRUE(runUntil([&] { return bool(driver.heldReady); }));
    EXPECT_EQ(driver.expected, archive.size());
    EXPECT_EQ(driver.received, archive.size());
    ASSERT_FALSE(driver.extraction.empty());
    EXPECT_TRUE(std::is_sorted(driver.extraction.begin(), driver.extraction.end()));
    EXPECT_EQ(driver.extraction.back(), 1.0);
    EXPECT_EQ(driver.notes, "<p>Notes</p>");
    EXPECT_EQ(engine->lastCheckDate(), now);
    // Later: the copy stays as it is and the download waits.
    driver.heldReady(Choice::dismiss);
    ASSERT_TRUE(waitForCycles(1));
    EXPECT_EQ(installedBuild(root), "100");
    EXPECT_EQ(besideRoot(), QStringList({ "lumivane" }));
    // Putting the install off keeps the downloaded archive for a later offer.
    EXPECT_EQ(cacheFiles().size(), 1);

    // A download cancelled as it starts leaves nothing behind.
    release(QStringLiteral("102"), QStringLiteral("102"));
    // Set after release(), which publishes fresh replies and would undo it.
    routes[QByteArrayLiteral("/lumivane.tar.gz")].behaviour = Reply::Behaviour::stall;
    driver.onDownloadStarted = [](const std::function<void()>& cancel) { cancel(); };
    log.clear();
    engine->checkForUpdates();
    // The count was not reset after the first cycle, so this waits for the second.
    ASSERT_TRUE(waitForCycles(2));
    // A cancelled download ends the cycle with ok: it is neither shown nor recorded as an error.
    EXPECT_EQ(log,
        QStringList(
            { "check", "did find 102", "found 102 user notDownloaded", "download", "finished user ok" }));
    EXPECT_EQ(cacheFiles().size(), 1); // only the earlier download
}

TEST_F(FeedUpdateEngineTest, AnArchiveThatFailsItsChecksInstallsNothing)
{
    // A way to spoil the release and the code of the error that must follow, with 0 for a check
    // that finds nothing new.
    struct Case
    {
        const char* name;
        std::function<void(FeedUpdateEngineTest&)> spoil;
        int code;
    };
    const Case cases[] = {
        { "bad signature",
            [](FeedUpdateEngineTest& t) {
                const SigningKey stranger;
                // Sound bytes and digest, signed with a key that the engine was not given.
                t.item.enclosure = stranger.enclose(t.archive, t.item.version, t.item.enclosure.url);
                t.publish();
            },
            UpdateError::verificationFailed },
        { "truncated",
            [](FeedUpdateEngineTest& t) {
                // The feed still states the full length, so the missing bytes can be noticed.
                t.routes[QByteArrayLiteral("/lumivane.tar.gz")].behaviour = Reply::Behaviour::cutShort;
            },
            UpdateError::downloadFailed },
        { "longer than the feed says",
            [](FeedUpdateEngineTest& t) {
                // The signature no longer fits the length either, but the expected code is that of
                // a failed download: the length is held against what the server sends before the
                // archive is verified.
                t.item.enclosure.length -= 1;
                t.publish();
            },
            UpdateError::downloadFailed },
        { "shorter than the feed says",
            [](FeedUpdateEngineTest& t) {
                t.item.enclosure.length += 1;
                t.publish();
            },
            UpdateError::downloadFailed },
        { "wrong digest",
            [](FeedUpdateEngineTest& t) {
                // Flips one bit in the middle and changes only the served bytes. The length stays
                // right, so the download completes and the digest has to catch it.
                t.archive[t.archive.size() / 2] = char(t.archive[t.archive.size() / 2] ^ 0x10);
                t.routes[QByteArrayLiteral("/lumivane.tar.gz")].body = t.archive;
            },
            UpdateError::verificationFailed },
        { "older build inside a newer item",
            [](FeedUpdateEngineTest& t) { t.release(QStringLiteral("101"), QStringLiteral("99")); },
            UpdateError::verificationFailed },
        { "not newer than the running build",
            [](FeedUpdateEngineTest& t) { t.release(QStringLiteral("100"), QStringLiteral("100")); }, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Builds a sound release again, since the cases change the item, the archive and the
        // routes.
        release(QStringLiteral("101"), QStringLiteral("101"));
        c.spoil(*this);
        // Settings and downloads from the case before would otherwise be found by the new engine
        // and could change what it does.
        QDir(home.path() + QStringLiteral("/config")).removeRecursively();
        QDir(home.path() + QStringLiteral("/cache")).removeRecursively();
        log.clear();
        delegate.cyclesFinished = 0;
        const auto engine = makeEngine();
        engine->checkForUpdates();
        ASSERT_TRUE(waitForCycles(1));
        if (c.code != 0) {
            EXPECT_TRUE(log.contains(QStringLiteral("error %1").arg(c.code))) << log.join(u',').toStdString();
            EXPECT_EQ(log.last(), QStringLiteral("finished user %1").arg(c.code));
        } else {
            // An offer of the running build itself is no error, just a check that found nothing.
            EXPECT_EQ(log.last(), QStringLiteral("finished user 1001"));
        }
        EXPECT_FALSE(log.contains(QStringLiteral("ready")));
        EXPECT_FALSE(log.contains(QStringLiteral("will install 101")));
        EXPECT_EQ(installedBuild(root), "100");
        // A refused archive must not leave an unpacked folder beside the install, whichever step
        // refused it.
        EXPECT_EQ(besideRoot(), QStringList({ "lumivane" }));
        EXPECT_TRUE(cacheFiles().isEmpty()) << cacheFiles().join(u',').toStdString();
    }
}

TEST_F(FeedUpdateEngineTest, AWholeCycleFromProbeToTheRelaunchedCopy)
{
    auto engine = makeEngine();
    engine->probe();
    ASSERT_TRUE(waitForCycles(1));
    engine->checkForUpdates();
    ASSERT_TRUE(waitForCycles(2));
    // The notes are fetched on their own and may arrive after the cycle has finished, so they are
    // waited for separately.
    ASSERT_TRUE(runUntil([&] { return log.contains(QStringLiteral("notes")); }));
    // The notes arrive while the rest goes on; everything else comes in this order.
    QStringList steps = log;
    // removeAll returns how many entries it took out, so this also checks that the notes came
    // exactly once.
    EXPECT_EQ(steps.removeAll(QStringLiteral("notes")), 1);
    // The probe leaves the check to do its own search, hence the second "did find 101". The launch
    // comes before the quit, and the cycle is reported as finished before the application is asked
    // to go.
    EXPECT_EQ(steps,
        QStringList({ "permission", "did find 101", "finished probe ok", "check", "did find 101",
            "found 101 user notDownloaded", "download", "extraction", "ready", "will install 101",
            "will relaunch", "installing", "launch " + program, "finished user ok", "quit" }));
    EXPECT_EQ(installedBuild(root), "101");
    // The old copy is still there after the switch; it goes when the new copy starts, as checked
    // below.
    EXPECT_EQ(installedBuild(InstallLocation::of(program).previousFolder()), "100");
    EXPECT_TRUE(cacheFiles().isEmpty());

    // The new copy, started by the launcher once the old one has gone, hears that it was installed and
    // clears the old copy away.
    engine.reset();
    log.clear();
    // The same home and settings as before, but running as build 101, which is what the launched
    // program would be.
    const auto relaunched
        = std::make_unique<FeedUpdateEngine>(setup(QStringLiteral("101")), driver, delegate);
    ASSERT_FALSE(relaunched->start());
    ASSERT_TRUE(runUntil([&] { return !log.isEmpty(); }));
    EXPECT_EQ(log, QStringList({ "installed relaunched" }));
    // The previous folder has gone, so just the install is left.
    EXPECT_EQ(besideRoot(), QStringList({ "lumivane" }));
}

TEST_F(FeedUpdateEngineTest, AHeldInstallAtQuitIsOfferedAgainAtTheNextLaunch)
{
    auto engine = makeEngine();
    // With automatic downloads on, the archive is fetched before the driver is asked, so the offer
    // says downloaded and not notDownloaded.
    engine->setAutomaticDownloads(true);
    driver.foundAnswer.reset();
    engine->checkInBackgroundIfDue();
    ASSERT_TRUE(runUntil([&] { return bool(driver.heldFound); }));
    // The first entry is the permission question, which is not asked again at the second launch
    // below.
    EXPECT_EQ(log.mid(1), QStringList({ "did find 101", "found 101 background downloaded" }));
    EXPECT_EQ(cacheFiles().size(), 1);

    log.clear();
    engine->applicationWillQuit();
    // The open offer is withdrawn and its cycle ended before the delegate is handed the install.
    // The log is compared straight after the call, so all of this must happen before
    // applicationWillQuit returns.
    EXPECT_EQ(log, QStringList({ "dismiss", "finished scheduled ok", "install on quit 101" }));
    ASSERT_TRUE(delegate.heldInstall);
    engine.reset();

    // Next launch: the download is still there and offered again, and again at the next quit.
    log.clear();
    // Both held actions belong to the engine that is gone. Emptying them makes sure that the
    // checks below see actions of the new engine.
    delegate.heldInstall = nullptr;
    driver.heldFound = nullptr;
    // No check is asked for here: the download kept in the cache is offered again once the engine
    // is made.
    engine = makeEngine();
    ASSERT_TRUE(runUntil([&] { return bool(driver.heldFound); }));
    EXPECT_EQ(log, QStringList({ "did find 101", "found 101 background downloaded" }));
    engine->applicationWillQuit();
    EXPECT_TRUE(delegate.heldInstall);
    EXPECT_EQ(log.last(), "install on quit 101");
    // Holding the install changes nothing on disk, however often it is offered; it takes effect
    // when the held action is called.
    EXPECT_EQ(installedBuild(root), "100");
    EXPECT_EQ(cacheFiles().size(), 1);
}

TEST_F(FeedUpdateEngineTest, AnInstallOnQuitAndABackgroundFindOfTheSameUpdateMakeOneInstall)
{
    const auto engine = makeEngine();
    engine->setAutomaticDownloads(true);
    driver.foundAnswer.reset();
    engine->checkInBackgroundIfDue();
    ASSERT_TRUE(runUntil([&] { return bool(driver.heldFound); }));
    engine->applicationWillQuit();
    ASSERT_TRUE(delegate.heldInstall);

    // A later background check finds the same update: the application holds it already.
    log.clear();
    driver.heldFound = nullptr;
    // Two days on, so that another background check is due.
    now = now.addDays(2);
    engine->checkInBackgroundIfDue();
    ASSERT_TRUE(waitForCycles(2));
    // There is no "found" entry: the driver is not asked about an update whose install the
    // delegate already holds.
    EXPECT_EQ(log, QStringList({ "did find 101", "finished scheduled ok" }));

    // The one install the application holds runs.
    log.clear();
    // Called while the engine still runs, as when the application decides not to wait for its
    // quit.
    delegate.heldInstall();
    ASSERT_TRUE(runUntil([&] { return log.contains(QStringLiteral("quit")); }));
    EXPECT_EQ(log,
        QStringList({ "will install 101", "will relaunch", "installing", "launch " + program,
            "finished scheduled ok", "quit" }));
    EXPECT_EQ(installedBuild(root), "101");
}

TEST_F(FeedUpdateEngineTest, AtQuitTheBackgroundOfferIsWithdrawnSoOnlyTheHeldInstallRemains)
{
    const auto engine = makeEngine();
    engine->setAutomaticDownloads(true);
    driver.foundAnswer.reset();
    engine->checkInBackgroundIfDue();
    ASSERT_TRUE(runUntil([&] { return bool(driver.heldFound); }));
    // Copied so that the test can still call it after the engine has withdrawn the offer.
    const auto backgroundReply = driver.heldFound;
    engine->applicationWillQuit();
    ASSERT_TRUE(delegate.heldInstall);

    // The reply the driver was handed for the background find does nothing any more.
    log.clear();
    // A late answer must be ignored, or the same update would be installed once for it and once
    // for the held install.
    backgroundReply(Choice::install);
    EXPECT_TRUE(log.isEmpty()) << log.join(u',').toStdString();

    delegate.heldInstall();
    ASSERT_TRUE(runUntil([&] { return log.contains(QStringLiteral("quit")); }));
    // Exact counts, because a second install or launch could follow without changing the final
    // state on disk.
    EXPECT_EQ(log.count(QStringLiteral("will install 101")), 1);
    EXPECT_EQ(log.count(QStringLiteral("launch ") + program), 1);
}

TEST_F(FeedUpdateEngineTest, AnInstallDeclinedAtQuitIsMadeThenWithoutARelaunch)
{
    auto engine = makeEngine();
    engine->setAutomaticDownloads(true);
    // Dismissing the offer ends the cycle but keeps the download, which is what the quit finds to
    // install.
    driver.foundAnswer = Choice::dismiss;
    engine->checkInBackgroundIfDue();
    ASSERT_TRUE(waitForCycles(1));
    // The delegate now returns false from installOnQuit, which leaves the install to the engine.
    delegate.keepsInstallOnQuit = false;
    log.clear();
    engine->applicationWillQuit();
    // Nothing is waited for: the install has to be complete when applicationWillQuit returns, as
    // the application ends after it. There is no launch and no quit entry.
    EXPECT_EQ(log, QStringList({ "install on quit 101", "will install 101", "finished scheduled ok" }));
    EXPECT_EQ(installedBuild(root), "101");
    engine.reset();

    log.clear();
    engine = makeEngine(QStringLiteral("101"));
    ASSERT_TRUE(runUntil([&] { return !log.isEmpty(); }));
    // The new copy is told that it was installed without a relaunch, unlike after an install
    // started by the user.
    EXPECT_EQ(log, QStringList({ "installed quietly" }));
    EXPECT_EQ(besideRoot(), QStringList({ "lumivane" }));
}

TEST_F(FeedUpdateEngineTest, PlainHttpOnlyToThisMachineAndOnlyForTheTestFeed)
{
    // Gives the same feed for every path, without a certificate, so the cases differ from the
    // HTTPS ones only in how the address is reached.
    LocalHttpsServer plain(
        [this](const LocalHttpsServer::Request&) { return routes[QByteArrayLiteral("/feed.json")]; },
        LocalHttpsServer::Certificate::none);
    ASSERT_TRUE(plain.listen());
    const QString plainFeed = plain.url(QStringLiteral("/feed.json")).toString();
    struct Case
    {
        const char* name;
        std::optional<QString> testFeed;
        QUrl configured;
        QString heard;
    };
    // The same plain address is refused as the configured feed and accepted as the test feed. An
    // empty test feed does not fall back to the configured one, although that one would work: the
    // probe fails with 1000.
    const Case cases[] = {
        { "configured plain feed", std::nullopt, QUrl(plainFeed), "finished probe 1000" },
        { "test feed, plain, loopback", plainFeed, {}, "finished probe ok" },
        { "test feed, plain, elsewhere", QStringLiteral("http://example.org/feed.json"), {},
            "finished probe 1000" },
        { "test feed named empty", QString(), server.url(QStringLiteral("/feed.json")),
            "finished probe 1000" },
        { "test feed over https", server.url(QStringLiteral("/feed.json")).toString(), {},
            "finished probe ok" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        delegate.testFeed = c.testFeed;
        FeedUpdateEngine::Setup configured = setup();
        configured.feed = c.configured;
        // The feed is part of the setup, so each case needs an engine of its own.
        FeedUpdateEngine engine(configured, driver, delegate);
        ASSERT_FALSE(engine.start());
        log.clear();
        delegate.cyclesFinished = 0;
        engine.probe();
        ASSERT_TRUE(waitForCycles(1));
        EXPECT_EQ(log.last(), c.heard);
    }
}

TEST_F(FeedUpdateEngineTest, ChecksByItselfOnceADayWhenAllowed)
{
    const auto engine = makeEngine();
    engine->setAutomaticChecks(false);
    // Automatic checks are off, so this call must send nothing; the request count at the end would
    // show it.
    engine->checkInBackgroundIfDue();
    engine->setAutomaticChecks(true);
    driver.foundAnswer = Choice::dismiss;
    engine->checkInBackgroundIfDue();
    ASSERT_TRUE(waitForCycles(1));
    EXPECT_EQ(engine->lastCheckDate(), now);
    const QDateTime checked = now;
    // 23 hours after the check nothing is due yet; the further hour below makes it 24.
    now = now.addSecs(23 * 60 * 60);
    engine->checkInBackgroundIfDue();
    now = now.addSecs(60 * 60);
    engine->checkInBackgroundIfDue();
    ASSERT_TRUE(waitForCycles(2));
    // Four calls were made, but the one with checks off and the one after 23 hours sent no
    // request. The two that ran asked for the feed and, being dismissed background finds, for
    // nothing else.
    EXPECT_EQ(server.requests().size(), 2u);
    EXPECT_EQ(engine->lastCheckDate(), checked.addDays(1));
    EXPECT_EQ(log.count(QStringLiteral("found 101 background notDownloaded")), 2);
}

TEST_F(FeedUpdateEngineTest, SaysWhyACopyIsNotServed)
{
    struct Case
    {
        const char* name;
        QUrl feed;
        std::optional<QString> testFeed;
        QString programPath;
        QString reason;
    };
    const QUrl feed = server.url(QStringLiteral("/feed.json"));
    // An empty test feed still counts as a feed here, because it is set. The system copy has a
    // good feed and is refused for its path alone.
    const Case cases[] = {
        { "served", feed, std::nullopt, program, {} },
        { "no feed", {}, std::nullopt, program, "No update feed" },
        { "the test feed counts as a feed", {}, QString(), program, {} },
        { "system copy", feed, std::nullopt, QStringLiteral("/usr/bin/lumivane"), "outside your home" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        delegate.testFeed = c.testFeed;
        FeedUpdateEngine::Setup configured = setup();
        configured.feed = c.feed;
        configured.programPath = c.programPath;
        // The engine is not started: the answer comes from the setup and the delegate's test feed.
        const FeedUpdateEngine engine(configured, driver, delegate);
        const std::optional<QString> why = engine.whyNotServed();
        if (c.reason.isEmpty()) {
            EXPECT_FALSE(why) << why->toStdString();
        } else {
            // Tests the optional first, so a missing reason fails the check and is not read.
            EXPECT_TRUE(why && why->contains(c.reason));
        }
    }
}

TEST_F(FeedUpdateEngineTest, APersonsCheckTakesOverFromABackgroundOne)
{
    const auto engine = makeEngine();
    // Keeps the background offer open, so the person's check meets a cycle that is still running.
    driver.foundAnswer.reset();
    engine->checkInBackgroundIfDue();
    ASSERT_TRUE(runUntil([&] { return bool(driver.heldFound); }));
    log.clear();
    engine->checkForUpdates();
    // The background cycle is closed and reported before the new one begins, all within
    // checkForUpdates, so no two cycles are open at once.
    EXPECT_EQ(log, QStringList({ "dismiss", "finished scheduled ok", "check" }));
    // A second ask while the first is open only brings it forward.
    engine->checkForUpdates();
    EXPECT_EQ(log.last(), "focus");
    // The search starts again as the user's own, and the offer that follows says user and not
    // background.
    ASSERT_TRUE(runUntil([&] { return log.contains(QStringLiteral("found 101 user notDownloaded")); }));
}

TEST_F(FeedUpdateEngineTest, ReleaseNotesComeFromTheFeedOrFromTheirAddress)
{
    struct Case
    {
        const char* name;
        QString description;
        std::optional<Reply> notes;
        QString heard;
    };
    // Notes are fetched only if the item has no description. The long reply is one byte past the
    // limit and fails with the same code as a missing page.
    const Case cases[] = {
        { "fetched", {}, std::nullopt, "notes" },
        { "missing", {}, Reply { .status = 404, .contentType = "text/html", .body = "gone" },
            "notes failed 2002" },
        { "carried in the feed", QStringLiteral("<p>Inline</p>"), std::nullopt, {} },
        { "too long", {},
            Reply { .contentType = "text/html", .body = QByteArray(ReleaseNotes::maxBytes + 1, 'a') },
            "notes failed 2002" },
    };
    const auto engine = makeEngine();
    driver.foundAnswer.reset();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        item.description = c.description;
        publish();
        // Comes after publish(), which has just put the good notes back.
        if (c.notes)
            routes[QByteArrayLiteral("/notes.html")] = *c.notes;
        log.clear();
        engine->checkForUpdates();
        ASSERT_TRUE(runUntil([&] { return bool(driver.heldFound); }));
        if (!c.heard.isEmpty()) {
            // The four entries are the check, the find, the offer and the outcome of the notes,
            // which is the last to arrive because the offer is held open.
            ASSERT_TRUE(runUntil([&] { return log.size() == 4; }));
            EXPECT_EQ(log.last(), c.heard);
        }
        // The field is emptied before the reply is called, so the next case waits for its own
        // offer and not for this one.
        std::exchange(driver.heldFound, nullptr)(Choice::dismiss);
        // Notes that failed do not spoil the cycle; it still ends with ok.
        EXPECT_EQ(log.last(), "finished user ok");
    }
    // Three of the four cases ask the server for notes; the one with its notes in the feed must
    // not.
    EXPECT_EQ(std::count_if(server.requests().begin(), server.requests().end(),
                  [](const auto& request) { return request.path == "/notes.html"; }),
        3);
}

TEST_F(FeedUpdateEngineTest, ACopyThatIsNotServedFindsButDoesNotInstall)
{
    // A folder apart from home, so the copy in it lies outside the home folder named in the setup.
    const QTemporaryDir system;
    const QString systemRoot = system.path() + QStringLiteral("/usr");
    ASSERT_TRUE(makeInstall(systemRoot, QStringLiteral("100")));
    FeedUpdateEngine::Setup outside = setup();
    outside.programPath = systemRoot + QStringLiteral("/bin/lumivane");
    FeedUpdateEngine engine(outside, driver, delegate);
    ASSERT_FALSE(engine.start());
    log.clear();
    engine.checkForUpdates();
    ASSERT_TRUE(waitForCycles(1));
    EXPECT_EQ(log.mid(0, 3), QStringList({ "check", "did find 101", "found 101 user notDownloaded" }));
    // The refusal comes when the driver answers install, not at the check, and no download is
    // started before it.
    EXPECT_EQ(log.mid(3), QStringList({ "error 2001", "finished user 2001" }));
    ASSERT_TRUE(driver.lastError);
    EXPECT_TRUE(driver.lastError->description.contains(QStringLiteral("outside your home")));
    EXPECT_EQ(installedBuild(systemRoot), "100");
}

TEST_F(FeedUpdateEngineTest, DoesNotStartWithoutAPlaceForDownloads)
{
    // The downloads belong in cache/updates. With a plain file named cache in the way, that folder
    // cannot be made.
    ASSERT_TRUE(putFile(home.path() + QStringLiteral("/cache"), "a file, not a folder"));
    FeedUpdateEngine engine(setup(), driver, delegate);
    const std::optional<UpdateError> error = engine.start();
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code, UpdateError::startFailed);
}

TEST_F(FeedUpdateEngineTest, AnErrorSaysWhatWentWrongWithoutTheServersAddress)
{
    struct Case
    {
        const char* path;
        Reply::Behaviour behaviour;
        int code;
    };
    const Case cases[] = {
        { "/feed.json", Reply::Behaviour::drop, UpdateError::feedUnreadable },
        { "/lumivane.tar.gz", Reply::Behaviour::drop, UpdateError::downloadFailed },
        { "/lumivane.tar.gz", Reply::Behaviour::cutShort, UpdateError::downloadFailed },
    };
    const auto engine = makeEngine();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // Clears the behaviour that the case before left on a route.
        publish();
        routes[QByteArray(c.path)].behaviour = c.behaviour;
        // Emptied so that the error checked below is this case's and not the last one's.
        driver.lastError.reset();
        delegate.cyclesFinished = 0;
        engine->checkForUpdates();
        ASSERT_TRUE(waitForCycles(1));
        ASSERT_TRUE(driver.lastError);
        EXPECT_EQ(driver.lastError->code, c.code);
        // The server's address is a loopback one that network errors may quote, so this catches a
        // raw error text passed on to the user.
        EXPECT_FALSE(driver.lastError->description.contains(QStringLiteral("127.0.0.1")))
            << driver.lastError->description.toStdString();
    }
}

TEST_F(FeedUpdateEngineTest, WhatIsTooBigIsRefusedBeforeItIsRead)
{
    struct Case
    {
        const char* name;
        std::function<void(FeedUpdateEngineTest&)> spoil;
        int code;
    };
    const Case cases[] = {
        { "a feed past a megabyte",
            [](FeedUpdateEngineTest& t) {
                // The spaces go in after the first character, where JSON allows them, so the feed
                // still reads correctly and its size is the only reason to refuse it.
                QByteArray& feed = t.routes[QByteArrayLiteral("/feed.json")].body;
                feed.insert(1, QByteArray(1024 * 1024, ' '));
            },
            UpdateError::feedUnreadable },
        { "an archive said to be past a gigabyte",
            [](FeedUpdateEngineTest& t) {
                // Only the feed is rewritten; the server still holds the small archive, so the
                // stated length alone must be enough for a refusal.
                t.item.enclosure.length = UpdateFeed::maxArchiveBytes + 1;
                t.routes[QByteArrayLiteral("/feed.json")].body = UpdateFeed::document({ t.item });
            },
            UpdateError::feedMalformed },
        { "an archive larger than the free space",
            [](FeedUpdateEngineTest& t) { t.freeSpace = t.archive.size() - 1; },
            UpdateError::downloadFailed },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        release(QStringLiteral("101"), QStringLiteral("101"));
        // Back to unknown, which does not hold up a download; the last case sets it to one byte
        // less than the archive needs.
        freeSpace = -1;
        c.spoil(*this);
        const auto engine = makeEngine();
        // The server keeps the requests of earlier cases too, so this marks where the current
        // case's begin.
        const auto before = server.requests().size();
        driver.lastError.reset();
        delegate.cyclesFinished = 0;
        engine->checkForUpdates();
        ASSERT_TRUE(waitForCycles(1));
        ASSERT_TRUE(driver.lastError);
        EXPECT_EQ(driver.lastError->code, c.code);
        // Not one request for the archive may be made: the refusal has to rest on the feed and the
        // free space, before any of it is fetched.
        EXPECT_TRUE(std::none_of(server.requests().begin() + std::ptrdiff_t(before), server.requests().end(),
            [](const auto& request) { return request.path == "/lumivane.tar.gz"; }));
        EXPECT_TRUE(cacheFiles().isEmpty());
        EXPECT_EQ(installedBuild(root), "100");
    }
}
