/*
 * Checks that the name of the open Settings pane can be written to a file and read back once.
 * `consume` is fed hand-made files around its limits of age and size and must leave none behind;
 * `remember` is then checked in a round trip with it. The time is passed in, so ages are exact.
 */
#include "Settings/SettingsUpdateResume.h"

#include "../common/TestFiles.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTimeZone>
#include <gtest/gtest.h>

namespace Lumivane {
namespace {

const QDateTime now(QDate(2026, 3, 4), QTime(14, 30), QTimeZone::utc());

// Seconds since 2001-01-01 UTC of a moment `ago` seconds before now.
double writtenAgo(double ago)
{
    const QDateTime reference(QDate(2001, 1, 1), QTime(0, 0), QTimeZone::utc());
    return double(reference.msecsTo(now)) / 1000.0 - ago;
}

QByteArray receipt(const QString& pane, double ago)
{
    // Fixed notation with three decimals keeps the whole time. Six significant digits would turn
    // 794327400 into 794327000, 400 seconds off, and spoil the cases at 599 and 600 seconds.
    return QStringLiteral("{\"pane\":\"%1\",\"writtenAt\":%2}")
        .arg(pane)
        .arg(writtenAgo(ago), 0, 'f', 3)
        .toUtf8();
}

// Pads a valid receipt with spaces to exactly `size` bytes.
QByteArray sized(qsizetype size)
{
    // JSON allows trailing spaces, so the size alone decides. `size` must not be below the
    // receipt's own length.
    QByteArray bytes = receipt(QStringLiteral("keys"), 10);
    bytes.append(QByteArray(size - bytes.size(), ' '));
    return bytes;
}

struct ConsumeCase
{
    const char* name;
    std::optional<QByteArray> file;
    // The pane handed back; empty: none.
    QString pane;
};

class SettingsUpdateResumeTest : public testing::TestWithParam<ConsumeCase>
{
};

TEST_P(SettingsUpdateResumeTest, ConsumesAValidReceiptAndAlwaysDeletesTheFile)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("settings-update-resume.json"));
    if (GetParam().file)
        Testing::writeFile(path, *GetParam().file);
    const auto consumed = SettingsUpdateResume::consume(path, now);
    EXPECT_EQ(consumed ? consumed->pane : QString(), GetParam().pane);
    EXPECT_FALSE(QFile::exists(path));
}

// Both limits are met from each side: 599 seconds and 4095 bytes pass, 600 and 4096 do not. A
// receipt from the future is refused, but an unknown pane name is handed on.
INSTANTIATE_TEST_SUITE_P(Receipts, SettingsUpdateResumeTest,
    testing::Values(ConsumeCase { "missing", std::nullopt, "" },
        ConsumeCase { "fresh", receipt("keys", 5), "keys" },
        ConsumeCase { "599SecondsOld", receipt("keys", 599), "keys" },
        ConsumeCase { "600SecondsOld", receipt("keys", 600), "" },
        ConsumeCase { "future", receipt("keys", -5), "" }, ConsumeCase { "4095Bytes", sized(4095), "keys" },
        ConsumeCase { "4096Bytes", sized(4096), "" }, ConsumeCase { "emptyPane", receipt("", 5), "" },
        ConsumeCase { "notAPaneIsStillHandedOn", receipt("elsewhere", 5), "elsewhere" },
        ConsumeCase { "badJson", QByteArray("{\"pane\":"), "" },
        ConsumeCase { "wrongTypes", QByteArray("{\"pane\":3,\"writtenAt\":\"x\"}"), "" }),
    [](const testing::TestParamInfo<ConsumeCase>& info) { return info.param.name; });

TEST(SettingsUpdateResume, RemembersTheOpenPaneAndForgetsWhenSettingsIsClosed)
{
    QTemporaryDir folder;
    // The folder `deeper` does not exist yet, so `remember` has to make it.
    const QString path = folder.filePath(QStringLiteral("deeper/settings-update-resume.json"));
    SettingsUpdateResume::setPane(SettingsPane::keys);
    SettingsUpdateResume::remember(true, path, now.addSecs(-30));
    const auto consumed = SettingsUpdateResume::consume(path, now);
    ASSERT_TRUE(consumed.has_value());
    EXPECT_EQ(consumed->pane, QStringLiteral("keys"));
    EXPECT_EQ(consumed->writtenAt, now.addSecs(-30));

    // `consume` has deleted the file, so a new one is needed to show that `remember(false)`
    // removes it.
    Testing::writeFile(path, receipt(QStringLiteral("keys"), 5));
    SettingsUpdateResume::remember(false, path, now);
    EXPECT_FALSE(QFile::exists(path));
    // The pane is static state, so it is put back for later tests.
    SettingsUpdateResume::setPane(SettingsPane::general);
}

} // namespace
} // namespace Lumivane
