#include "LumivaneCore/Build.h"

#include "LumivaneCore/Branding.h"

#include <QCoreApplication>
#include <QFile>
#include <gtest/gtest.h>

using namespace Lumivane;

namespace {

const QByteArray fullStamp
    = R"({"sha": "4f2c9e1", "subject": "Fix the timer", "committed": "2025-03-04T17:06:07+01:00",
    "branch": "main", "built_at": "2025-03-04T17:06:07Z"})";

TEST(BuildStamp, OnlyAFullStampIsUsed)
{
    const Build::Stamp full = Build::Stamp::decode(fullStamp);
    EXPECT_EQ(full,
        (Build::Stamp {
            "4f2c9e1", "Fix the timer", "2025-03-04T17:06:07+01:00", "main", "2025-03-04T17:06:07Z" }));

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
    EXPECT_TRUE(unknown.committed.isEmpty());
    EXPECT_TRUE(unknown.builtAt.isEmpty());
}

TEST(BuildStamp, DirtyFlagAndDates)
{
    Build::Stamp stamp = Build::Stamp::decode(fullStamp);
    EXPECT_FALSE(stamp.dirty());
    EXPECT_EQ(stamp.committedDate(), QDateTime(QDate(2025, 3, 4), QTime(16, 6, 7), Qt::UTC));
    EXPECT_EQ(stamp.builtAtDate(), QDateTime(QDate(2025, 3, 4), QTime(17, 6, 7), Qt::UTC));

    stamp.sha = "4f2c9e1+";
    EXPECT_TRUE(stamp.dirty());
    EXPECT_EQ(Build::shortText(stamp, "1.2.0"), "v1.2.0 · 4f2c9e1+");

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
    EXPECT_EQ(Build::when(date, QLocale(QLocale::English, QLocale::UnitedStates), utc), "Mar 4, 5:06 PM");
    EXPECT_EQ(Build::when(date, QLocale(QLocale::English, QLocale::UnitedStates), QTimeZone("Asia/Tokyo")),
        "Mar 5, 2:06 AM");
    EXPECT_EQ(Build::when(date, QLocale(QLocale::German, QLocale::Germany), utc), "4. März, 17:06");
    EXPECT_EQ(Build::when(std::nullopt, QLocale(QLocale::English, QLocale::UnitedStates), utc), "unknown");
}

TEST(BuildStamp, ThisBuildCarriesAStampWhenBuiltFromACheckout)
{
    // Built from a git checkout the stamp is real; built elsewhere every value is unknown.
    if (QFile::exists(":/Stamp/build-stamp.json")) {
        EXPECT_NE(Build::sha(), "unknown");
        EXPECT_TRUE(Build::builtAt().has_value());
        EXPECT_EQ(Build::dirty(), Build::sha().endsWith('+'));
    } else {
        EXPECT_EQ(Build::stamp(), Build::Stamp::unknown());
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
    EXPECT_EQ(Branding::version(), "0.0.0");
    EXPECT_EQ(Build::version(), "0");
    EXPECT_EQ(Build::shortText().left(4), "v0 ·");

    QCoreApplication::setApplicationVersion("1.2.0");
    EXPECT_EQ(Branding::version(), "1.2.0");
    EXPECT_EQ(Build::version(), "1.2.0");
    QCoreApplication::setApplicationVersion(previous);
}

TEST(Branding, NameFallsBackToTheApplicationName)
{
    const QString previous = QCoreApplication::applicationName();
    QCoreApplication::setApplicationName("Lumivane Test");
    EXPECT_EQ(Build::name(), "Lumivane Test");
    QCoreApplication::setApplicationName(previous);
}

} // namespace
