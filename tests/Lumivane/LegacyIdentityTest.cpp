/*
 * Checks how settings kept under earlier application identifiers are carried into the current
 * ones. Each test writes old files into a temporary folder, runs adopt against that folder, then
 * reads the current settings and the recorded events. The two flags that adopt leaves in those
 * settings are what make it a one-time step.
 */
#include "Lumivane/LegacyIdentity.h"

#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace Lumivane {
namespace {

class LegacyIdentityTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(folder.isValid()); }

    void writeLegacy(const QString& identifier, const QVariantMap& values)
    {
        // The QSettings destructor writes the file on return, so it is on disk before adopt looks
        // for it.
        QSettings file(folder.filePath(identifier + QStringLiteral(".conf")), QSettings::IniFormat);
        for (auto it = values.begin(); it != values.end(); ++it)
            file.setValue(it.key(), it.value());
    }

    void adopt()
    {
        LegacyIdentity::adopt(
            { QStringLiteral("app.lumivane.Lumivane"), QStringLiteral("app.vane.Vane") },
            [this](const QString& event, const FlightRecorder::Fields&) { events.append(event); }, defaults,
            folder.path());
    }

    // Must stay declared before defaults, whose initialiser uses its path. Destruction runs in
    // reverse, so defaults is written out before the folder is removed.
    QTemporaryDir folder;
    QSettings defaults { folder.filePath(QStringLiteral("own/Lumivane.conf")), QSettings::IniFormat };
    QStringList events;
};

TEST_F(LegacyIdentityTest, TheFirstStartCopiesKeysWithoutOverwritingAndSetsBothFlags)
{
    writeLegacy(QStringLiteral("app.lumivane.Lumivane"),
        { { QStringLiteral("a"), 1 }, { QStringLiteral("shared"), QStringLiteral("old") },
            { QStringLiteral("group/inner"), QStringLiteral("x") } });
    // "a" is in both old files: the identifier listed first wins, giving 1 and not 3, while "b"
    // comes from the second.
    writeLegacy(QStringLiteral("app.vane.Vane"), { { QStringLiteral("a"), 3 }, { QStringLiteral("b"), 2 } });
    defaults.setValue(QStringLiteral("shared"), QStringLiteral("new"));

    adopt();
    EXPECT_EQ(defaults.value(QStringLiteral("a")).toInt(), 1);
    EXPECT_EQ(defaults.value(QStringLiteral("b")).toInt(), 2);
    EXPECT_EQ(defaults.value(QStringLiteral("shared")).toString(), QStringLiteral("new"));
    EXPECT_EQ(defaults.value(QStringLiteral("group/inner")).toString(), QStringLiteral("x"));
    EXPECT_TRUE(defaults.value(LegacyIdentity::carriedOverFlag).toBool());
    EXPECT_TRUE(defaults.value(LegacyIdentity::clearedFlag).toBool());
    EXPECT_TRUE(events.isEmpty());
}

TEST_F(LegacyIdentityTest, ASecondStartDoesNothing)
{
    adopt();
    // This file appears only after the first run has set the flags, so its key must not be copied.
    writeLegacy(QStringLiteral("app.vane.Vane"), { { QStringLiteral("late"), 1 } });
    adopt();
    EXPECT_FALSE(defaults.contains(QStringLiteral("late")));
    EXPECT_TRUE(events.isEmpty());
}

TEST_F(LegacyIdentityTest, MissingOldFilesStillSetTheFlags)
{
    adopt();
    EXPECT_TRUE(defaults.value(LegacyIdentity::carriedOverFlag).toBool());
    EXPECT_TRUE(defaults.value(LegacyIdentity::clearedFlag).toBool());
    const QStringList keys = defaults.allKeys();
    // Exactly the two flags and nothing else; a failure lists the keys found.
    EXPECT_EQ(keys.size(), 2) << keys.join(QLatin1Char(',')).toStdString();
}

} // namespace
} // namespace Lumivane
