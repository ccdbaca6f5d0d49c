/*
 * Carries the last shown Settings pane across an update restart. During a run the pane sits in a
 * static variable; remember() writes it with the time to a small JSON file, or deletes that file,
 * and at the next launch restore() has consume() read, judge and delete it before a timer hands
 * the pane on. A receipt that fails a check is removed just like a good one.
 */
#include "SettingsUpdateResume.h"

#include "LumivaneCore/LumivanePaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QTimeZone>
#include <QTimer>

namespace Lumivane {

namespace {

// The receipt's time is seconds since 2001-01-01 00:00:00 UTC.
const QDateTime& referenceDate()
{
    static const QDateTime reference(QDate(2001, 1, 1), QTime(0, 0), QTimeZone::utc());
    return reference;
}

} // namespace

SettingsPane SettingsUpdateResume::pane()
{
    return stored();
}

void SettingsUpdateResume::setPane(SettingsPane pane)
{
    stored() = pane;
}

SettingsPane& SettingsUpdateResume::stored()
{
    static SettingsPane pane = SettingsPane::general;
    return pane;
}

QString SettingsUpdateResume::file()
{
    return QDir(LumivanePaths::support()).filePath(QStringLiteral("settings-update-resume.json"));
}

void SettingsUpdateResume::remember(bool settingsVisible)
{
    remember(settingsVisible, file(), QDateTime::currentDateTimeUtc());
}

void SettingsUpdateResume::remember(bool settingsVisible, const QString& path, const QDateTime& now)
{
    // With Settings not on screen an earlier receipt has to go, or the next launch could still
    // open the window from it.
    if (!settingsVisible) {
        QFile::remove(path);
        return;
    }
    // Fractions keep the milliseconds: 60,500 ms after the reference date is written as 60.5, and
    // consume() multiplies by 1000 to get 60,500 back.
    const QJsonObject receipt { { QStringLiteral("pane"), rawValue(pane()) },
        { QStringLiteral("writtenAt"), double(referenceDate().msecsTo(now)) / 1000.0 } };
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
        qWarning("Could not remember Settings for update: the folder %s could not be made",
            qPrintable(QFileInfo(path).absolutePath()));
        return;
    }
    // QSaveFile replaces the receipt only in commit(), which is reached only after a successful
    // write, so a failed write leaves an older file whole.
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly)
        || out.write(QJsonDocument(receipt).toJson(QJsonDocument::Compact)) < 0 || !out.commit())
        qWarning("Could not remember Settings for update: %s", qPrintable(out.errorString()));
}

std::optional<SettingsUpdateResume::Receipt> SettingsUpdateResume::consume(
    const QString& path, const QDateTime& now)
{
    const auto judge = [&]() -> std::optional<Receipt> {
        QFile in(path);
        if (!in.open(QIODevice::ReadOnly))
            return std::nullopt;
        // Read one byte past the limit: enough to know the file is too large without reading all of it.
        const QByteArray bytes = in.read(maximumBytes + 1);
        if (bytes.size() >= maximumBytes)
            return std::nullopt;
        const QJsonDocument document = QJsonDocument::fromJson(bytes);
        const QJsonObject object = document.object();
        const QJsonValue pane = object.value(QStringLiteral("pane"));
        const QJsonValue writtenAt = object.value(QStringLiteral("writtenAt"));
        if (!document.isObject() || !pane.isString() || !writtenAt.isDouble())
            return std::nullopt;
        const QDateTime written = referenceDate().addMSecs(qint64(writtenAt.toDouble() * 1000.0));
        // A time in the future, as after the clock was set back, is refused. The lifetime is
        // exclusive: 599,999 ms old passes, 600,000 ms does not.
        if (written > now || written.msecsTo(now) >= qint64(lifetime.count()) * 1000)
            return std::nullopt;
        if (pane.toString().isEmpty())
            return std::nullopt;
        return Receipt { pane.toString(), written };
    };
    // The file is closed when the lambda returns, before the removal, which Windows would refuse
    // while it is open.
    const std::optional<Receipt> receipt = judge();
    QFile::remove(path);
    return receipt;
}

void SettingsUpdateResume::restore(std::function<void(const QString& pane)> open)
{
    const std::optional<Receipt> receipt = consume(file(), QDateTime::currentDateTimeUtc());
    if (!receipt || !open)
        return;
    // With the application as context the call is dropped if the application is destroyed during
    // the wait.
    QTimer::singleShot(restoreDelay, QCoreApplication::instance(),
        [open = std::move(open), pane = receipt->pane] { open(pane); });
}

} // namespace Lumivane
