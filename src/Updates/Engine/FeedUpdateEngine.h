#pragma once

#include "InstallLocation.h"
#include "UpdateEngine.h"
#include "UpdateEngineDelegate.h"
#include "UpdateItem.h"
#include "UpdateTransport.h"
#include "UpdateUserDriver.h"

#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QObject>
#include <QSettings>
#include <QStorageInfo>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>
#include <variant>

namespace Lumivane {

class ArchiveCheck;
class ArchiveUnpacker;
class UpdateDownload;

// The update engine over our own signed feed: reads the feed, downloads the archive an item names,
// checks its signature, unpacks it beside the installed copy, swaps it in and starts it.
class FeedUpdateEngine : public QObject, public UpdateEngine
{
    Q_OBJECT

public:
    struct Setup
    {
        // The configured feed and the key its archives are signed with (32 raw bytes).
        QUrl feed;
        QByteArray publicKey;
        // A PEM file of extra certificate authorities to trust; empty: the system's alone.
        QString extraCertificates;
        // The running copy's build number.
        QString build;
        // The running program's path, which names the install it belongs to, and the person's home.
        QString programPath;
        QString home;
        // The engine's own settings file and the folder downloads are kept in.
        QString settingsFile;
        QString cacheFolder;
        // Starts a program with arguments (no shell) once this process has gone; whether it could.
        std::function<bool(const QString& program, const QStringList& arguments)> launch;
        // Quits the application.
        std::function<void()> quit;
        std::function<QDateTime()> now = [] { return QDateTime::currentDateTimeUtc(); };
        // The bytes free in a folder's file system; negative when it cannot be told.
        std::function<qint64(const QString& folder)> freeSpace = [](const QString& folder) {
            const QStorageInfo storage(folder);
            return storage.isValid() ? storage.bytesAvailable() : qint64(-1);
        };
    };

    static Maker maker(Setup setup);

    FeedUpdateEngine(Setup setup, UpdateUserDriver& driver, UpdateEngineDelegate& delegate);
    ~FeedUpdateEngine() override;

    std::optional<UpdateError> start() override;
    std::optional<QString> whyNotServed() const override;
    bool automaticChecks() const override;
    void setAutomaticChecks(bool on) override;
    bool automaticDownloads() const override;
    void setAutomaticDownloads(bool on) override;
    std::optional<QDateTime> lastCheckDate() const override;
    void probe() override;
    void checkForUpdates() override;
    void applicationWillQuit() override;

    // The background check, when automatic checks are on and a day has passed since the last check;
    // the engine's timer calls it every hour.
    void checkInBackgroundIfDue();

private:
    using CheckKind = UpdateEngineDelegate::CheckKind;
    using FeedResult = std::variant<QList<UpdateItem>, UpdateError>;

    struct ReplyDelete
    {
        void operator()(QNetworkReply* reply) const;
    };
    using Reply = std::unique_ptr<QNetworkReply, ReplyDelete>;

    // A downloaded update waiting to be installed, kept across launches.
    struct Pending
    {
        UpdateItem item;
        QString file;
    };

    struct Cycle
    {
        CheckKind kind;
        quint64 id = 0;
        std::optional<UpdateItem> item;
        // The driver follows the download and unpacking (the person asked, or install was chosen).
        bool followed = false;
        // Ready to install is asked of the driver before the switch.
        bool asksReady = true;
    };

    UpdateTransport transport() const;
    Reply readFeed(std::function<void(FeedResult)> done);
    bool current(quint64 id) const;
    std::function<void()> once(quint64 id, std::function<void()> action);
    std::function<void(UpdateUserDriver::Choice)> once(
        quint64 id, std::function<void(UpdateUserDriver::Choice)> action);

    void begin(CheckKind kind);
    void feedRead(const FeedResult& result);
    void found(const UpdateItem& item);
    void offer(const UpdateItem& item);
    void fetchNotes(const UpdateItem& item);
    void foundAnswered(UpdateUserDriver::Choice choice);
    void download(std::function<void()> then);
    void unpack();
    void unpackChecked();
    void unpacked(std::optional<UpdateError> error, const QString& folder);
    void readyAnswered(UpdateUserDriver::Choice choice);
    void installAndRelaunch();
    void installNow();
    void installAtQuit();
    void fail(const UpdateError& error);
    void finish(std::optional<UpdateError> error);
    void abandon();
    void release();

    bool isPending(const UpdateItem& item) const;
    void keepPending(const UpdateItem& item, const QString& file);
    void dropPending();
    void restorePending();
    void offerPending();
    void noteInstalled(const UpdateItem& item, bool relaunched);
    void tellInstalled();

    Setup m_setup;
    UpdateUserDriver& m_driver;
    UpdateEngineDelegate& m_delegate;
    InstallLocation m_location;
    std::unique_ptr<QSettings> m_settings;
    QNetworkAccessManager m_network;
    QTimer m_daily;
    bool m_started = false;

    std::optional<Cycle> m_cycle;
    quint64 m_cycles = 0;
    Reply m_probeReply;
    Reply m_feedReply;
    Reply m_notesReply;
    std::unique_ptr<UpdateDownload> m_download;
    std::unique_ptr<QFile> m_archive;
    std::unique_ptr<ArchiveCheck> m_check;
    std::unique_ptr<ArchiveUnpacker> m_unpacker;
    QString m_incoming;

    std::optional<Pending> m_pending;
    // The application took the pending install at quit; it is not offered again in this run.
    bool m_heldByApplication = false;
    bool m_installing = false;
};

} // namespace Lumivane
