/*
 * Decodes build stamps from JSON and checks the texts and dates derived from them, then runs the
 * CMake script that writes such a stamp, and last checks the product's names, versions and
 * addresses. The script tests share a fixture that commits one file to a temporary git repository.
 * They alter that repository, backdate the last stamp and stamp again, so that a kept build time
 * can be told from a new one. Tests that set the application name or version put the old value
 * back, because it belongs to the whole process.
 */
#include "LumivaneCore/Build.h"

#include "LumivaneCore/Branding.h"
#include "LumivaneCore/JSONCoding.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

using namespace Lumivane;

namespace {

// Both times show 17:06:07, but the commit time has an offset of one hour, so ignoring the offset
// would give a wrong date that the tests notice.
const QByteArray fullStamp
    = R"({"sha": "4f2c9e1", "subject": "Fix the timer", "committed": "2025-03-04T17:06:07+01:00",
    "branch": "main", "built_at": "2025-03-04T17:06:07Z"})";

TEST(BuildStamp, OnlyAFullStampIsUsed)
{
    const Build::Stamp full = Build::Stamp::decode(fullStamp);
    EXPECT_EQ(full,
        (Build::Stamp {
            "4f2c9e1", "Fix the timer", "2025-03-04T17:06:07+01:00", "main", "2025-03-04T17:06:07Z" }));

    // One missing or mistyped member discards the whole stamp, even if the others are readable.
    const std::pair<const char*, QByteArray> broken[] = {
        { "missing", "" },
        { "not JSON", "sha=4f2c9e1" },
        { "not an object", R"(["4f2c9e1"])" },
        { "without branch", R"({"sha": "4f2c9e1", "subject": "s", "committed": "", "built_at": ""})" },
        { "sha not text", R"({"sha": 7, "subject": "s", "committed": "", "branch": "b", "built_at": ""})" },
    };
    for (const auto& [label, json] : broken)
        EXPECT_EQ(Build::Stamp::decode(json), Build::Stamp::unknown()) << label;

    const Build::Stamp unknown = Build::Stamp::unknown();
    EXPECT_EQ(unknown.sha, "unknown");
    EXPECT_EQ(unknown.subject, "unknown");
    EXPECT_EQ(unknown.branch, "unknown");
    // The dates are left empty instead of saying unknown, and an empty text gives no date.
    EXPECT_TRUE(unknown.committed.isEmpty());
    EXPECT_TRUE(unknown.builtAt.isEmpty());
}

TEST(BuildStamp, DirtyFlagAndDates)
{
    Build::Stamp stamp = Build::Stamp::decode(fullStamp);
    EXPECT_FALSE(stamp.dirty());
    // 17:06:07+01:00 is 16:06:07 in UTC.
    EXPECT_EQ(stamp.committedDate(), QDateTime(QDate(2025, 3, 4), QTime(16, 6, 7), Qt::UTC));
    EXPECT_EQ(stamp.builtAtDate(), QDateTime(QDate(2025, 3, 4), QTime(17, 6, 7), Qt::UTC));

    // The plus at the end of the sha is what marks a dirty tree, so changing the text alone
    // changes the answer of dirty().
    stamp.sha = "4f2c9e1+";
    EXPECT_TRUE(stamp.dirty());
    EXPECT_EQ(Build::shortText(stamp, "1.2.0"), "v1.2.0 · 4f2c9e1+");

    // A build time with fractions of a second is not accepted, and the summary then says unknown
    // instead of failing.
    stamp.builtAt = "2025-03-04T17:06:07.250Z";
    EXPECT_EQ(stamp.builtAtDate(), std::nullopt);
    EXPECT_TRUE(Build::line(stamp, "1.2.0").endsWith(" · built unknown"));
    EXPECT_EQ(Build::Stamp::unknown().committedDate(), std::nullopt);
}

TEST(BuildStamp, SummariesOfAMissingStamp)
{
    EXPECT_EQ(Build::shortText(Build::Stamp::unknown(), "0"), "v0 · unknown");
    EXPECT_EQ(Build::line(Build::Stamp::unknown(), "0"), "v0 · unknown · built unknown");
}

TEST(BuildStamp, WhenShowsMonthDayAndTimeInTheLocaleAndZone)
{
    const QDateTime date(QDate(2025, 3, 4), QTime(17, 6, 59), Qt::UTC);
    const QTimeZone utc = QTimeZone::utc();
    // Tokyo is nine hours ahead, so 17:06:59 becomes 02:06:59 on the next day. The 59 seconds are
    // cut off, not rounded up to 2:07.
    EXPECT_EQ(Build::when(date, QLocale(QLocale::English, QLocale::UnitedStates), QTimeZone("Asia/Tokyo")),
        "Mar 5, 2:06 AM");
    EXPECT_EQ(Build::when(std::nullopt, QLocale(QLocale::English, QLocale::UnitedStates), utc), "unknown");

    // Neither seconds nor the year, and month and day in the locale's own order and words.
    const std::pair<const char*, const char*> cases[] = {
        { "en_US", "Mar 4, 5:06 PM" },
        { "C", "4 Mar, 17:06" },
        { "de_DE", "4. März, 17:06" },
        { "ja_JP", "3月4日, 17:06" },
        { "ko_KR", "3월 4일, 오후 5:06" },
        { "hu_HU", "márc. 4., 17:06" },
        { "pt_BR", "4 de mar., 17:06" },
        { "sv_SE", "4 mars, 17:06" },
        { "bg_BG", "4 март, 17:06 ч." },
        { "fi_FI", "4. maalisk., 17.06" },
    };
    for (const auto& [name, shown] : cases) {
        const QLocale locale
            = QString::fromLatin1(name) == "C" ? QLocale::c() : QLocale(QString::fromLatin1(name));
        EXPECT_EQ(Build::when(date, locale, utc), QString::fromUtf8(shown)) << name;
    }
}

TEST(BuildStamp, ThisBuildCarriesAStampWhenBuiltFromACheckout)
{
    // Built from a git checkout the stamp is real; built elsewhere every value is unknown.
    if (QFile::exists(":/Stamp/build-stamp.json")) {
        EXPECT_NE(Build::sha(), "unknown");
        EXPECT_TRUE(Build::builtAt().has_value());
        // The flag must agree with the sha, since the checkout may have been dirty or not when
        // this was built.
        EXPECT_EQ(Build::dirty(), Build::sha().endsWith('+'));
    } else {
        EXPECT_EQ(Build::stamp(), Build::Stamp::unknown());
    }
}

// Runs the stamp script of the build on a small repository of its own.
class StampScript : public testing::Test
{
protected:
    // A skip or a fatal failure in here keeps the test body from running, so the tests can rely on
    // a repository with one commit and a clean tree.
    void SetUp() override
    {
        cmake = QStandardPaths::findExecutable("cmake");
        git = QStandardPaths::findExecutable("git");
        if (cmake.isEmpty() || git.isEmpty())
            GTEST_SKIP() << "needs cmake and git";
        ASSERT_TRUE(QFile::exists(script));
        ASSERT_TRUE(tree.isValid() && output.isValid());
        runGit({ "init", "-q" });
        write("a.txt", "one\n");
        runGit({ "add", "a.txt" });
        // The identity is passed with the command because git refuses to commit on a machine where
        // no user is set up.
        runGit(
            { "-c", "user.name=Test", "-c", "user.email=test@example.org", "commit", "-q", "-m", "First" });
    }

    // Works on the temporary repository through -C, whatever the current directory is. A failed
    // assertion only leaves this method, not its caller.
    void runGit(const QStringList& arguments) const
    {
        QProcess process;
        process.start(git, QStringList { "-C", tree.path() } + arguments);
        ASSERT_TRUE(process.waitForFinished(30000));
        ASSERT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    }

    // Replaces the whole content, or creates the file. The file is closed on return, so a git or
    // cmake run that follows sees the new bytes.
    void write(const QString& name, const QByteArray& content) const
    {
        QFile file(tree.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }

    // Stamps the tree as a build would, and gives the stamp.
    QJsonObject stamp() const
    {
        QProcess process;
        // The -D definitions must stand before -P for cmake to pass them to the script. The output
        // folder is the same in each call, so the script finds the stamp of the previous run
        // there.
        process.start(
            cmake, { "-DSOURCE_DIR=" + tree.path(), "-DOUTPUT_DIR=" + output.path(), "-P", script });
        // EXPECT is used because ASSERT needs a function that returns void. After a failure the
        // result may be an empty object.
        EXPECT_TRUE(process.waitForFinished(30000));
        EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
        QFile file(output.filePath("build-stamp.json"));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return QJsonDocument::fromJson(file.readAll()).object();
    }

    // Turns the stamp's build time back, as if the last build had been long ago.
    void age() const
    {
        // Stamping first makes the stored stamp describe the tree as it is now. Only the build
        // time is then false, so a later stamp() replaces it only if the tree has changed since.
        QJsonObject object = stamp();
        object.insert("built_at", old);
        QFile file(output.filePath("build-stamp.json"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QJsonDocument(object).toJson());
    }

    // Far enough back that no run of the script could produce it from the current time.
    const QString old = QStringLiteral("2000-01-01T00:00:00Z");
    const QString script
        = QDir::cleanPath(QStringLiteral(LUMIVANE_TEST_DATA_DIR "/../../../cmake/BuildStamp.cmake"));
    QString cmake;
    QString git;
    // The stamp goes to a separate folder because a new file inside the repository would itself
    // make the tree dirty. Each test gets a fresh pair, deleted with the fixture.
    QTemporaryDir tree;
    QTemporaryDir output;
};

TEST_F(StampScript, AnUnchangedTreeKeepsItsBuildTime)
{
    age();
    EXPECT_EQ(stamp().value("built_at"), old);
    EXPECT_FALSE(stamp().value("sha").toString().endsWith('+'));

    // The change comes before age(), so it is already part of the stored stamp. A dirty tree that
    // stays as it is must keep its build time too.
    write("a.txt", "two\n");
    age();
    EXPECT_TRUE(stamp().value("sha").toString().endsWith('+'));
    EXPECT_EQ(stamp().value("built_at"), old);
}

TEST_F(StampScript, ADirtyTreeGetsANewBuildTimeWhenItsChangesChange)
{
    // The changes build on each other and must stay in this order. From the second on the tree is
    // already dirty, so the plus alone cannot reveal a change; the contents have to count,
    // including those of the untracked b.txt.
    const std::pair<const char*, std::function<void()>> changes[] = {
        { "a tracked file changed", [this] { write("a.txt", "two\n"); } },
        { "the same file changed again", [this] { write("a.txt", "three\n"); } },
        { "a new file", [this] { write("b.txt", "new\n"); } },
        { "the new file changed", [this] { write("b.txt", "newer\n"); } },
        { "the change staged and changed",
            [this] {
                // Stages "three" and then writes "four", so the index and the working file differ
                // from each other and from the commit.
                runGit({ "add", "a.txt" });
                write("a.txt", "four\n");
            } },
    };
    for (const auto& [label, change] : changes) {
        // Takes the changes of the earlier rounds into the stored stamp, so that only this round's
        // change can cause a new build time.
        age();
        change();
        const QJsonObject changed = stamp();
        EXPECT_TRUE(changed.value("sha").toString().endsWith('+')) << label;
        EXPECT_NE(changed.value("built_at"), old) << label;
        EXPECT_TRUE(JSONCoding::parseDate(changed.value("built_at").toString())) << label;
    }
}

TEST(Branding, IdentityAndSiteAddresses)
{
    EXPECT_EQ(Branding::productName(), "Lumivane");
    EXPECT_EQ(Branding::slug(), "lumivane");
    EXPECT_EQ(Branding::bundleIdentifier(), "com.orrewick.lumivane");
    const QString site = "https://" + Branding::siteHost();
    EXPECT_EQ(Branding::siteURL().toString(), site);
    EXPECT_EQ(Branding::supportURL().toString(), site + "/support");
    EXPECT_EQ(Branding::privacyURL().toString(), site + "/privacy");
    EXPECT_EQ(Branding::appcastURL().toString(), site + "/appcast.xml");
}

TEST(Branding, VersionsFallBackDifferently)
{
    const QString previous = QCoreApplication::applicationVersion();
    QCoreApplication::setApplicationVersion({});
    // With no version set the two differ on purpose: 0.0.0 from Branding and a plain 0 from Build.
    EXPECT_EQ(Branding::version(), "0.0.0");
    EXPECT_EQ(Build::version(), "0");
    // Only the first four characters are compared, as the rest depends on the stamp in this
    // binary.
    EXPECT_EQ(Build::shortText().left(4), "v0 ·");

    QCoreApplication::setApplicationVersion("1.2.0");
    EXPECT_EQ(Branding::version(), "1.2.0");
    EXPECT_EQ(Build::version(), "1.2.0");
    QCoreApplication::setApplicationVersion(previous);
}

TEST(Branding, NameFallsBackToTheApplicationName)
{
    // Kept so that later tests in the same process see the name they started with.
    const QString previous = QCoreApplication::applicationName();
    QCoreApplication::setApplicationName("Lumivane Test");
    EXPECT_EQ(Build::name(), "Lumivane Test");
    QCoreApplication::setApplicationName(previous);
}

} // namespace
