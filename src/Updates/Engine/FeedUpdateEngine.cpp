/*
 * Carries an update from the feed to a relaunched program as one cycle at a time: read the feed,
 * let the delegate pick an item, offer it through the driver, download, verify, unpack, swap and
 * start anew. Most steps end in a callback that begins the next, and each cycle has a number by
 * which late callbacks are recognised and dropped. A finished download outlives its cycle as the
 * pending update, kept in the settings and restored by start(). Quitting can install that pending
 * update without showing anything. Probes run beside the cycle and leave it alone.
 */
#include "FeedUpdateEngine.h"

#include "ArchiveCheck.h"
#include "ArchiveInstaller.h"
#include "ArchiveUnpacker.h"
#include "ArchiveVerifier.h"
#include "LumivaneCore/Branding.h"
#include "UpdateDownload.h"
#include "UpdateFeed.h"
#include "Updates/ReleaseNotes.h"
#include "VersionComparison.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>

namespace Lumivane {

namespace {

// A feed lists a few releases; anything longer is not one.
constexpr qint64 maxFeedBytes = 1024 * 1024;

// The part before the slash is a settings group, which is why removing "Pending" or "Installed"
// clears both keys below it at once.
constexpr auto automaticChecksKey = "AutomaticChecks";
constexpr auto automaticDownloadsKey = "AutomaticDownloads";
constexpr auto lastCheckKey = "LastCheckTime";
constexpr auto pendingItemKey = "Pending/Item";
constexpr auto pendingFileKey = "Pending/File";
constexpr auto installedBuildKey = "Installed/Build";
constexpr auto installedRelaunchedKey = "Installed/Relaunched";

UpdateError error(int code, const QString& why)
{
    return { .code = code, .description = why };
}

// The same release: what was downloaded for one item serves another only when the archive is the same.
bool sameRelease(const UpdateItem& a, const UpdateItem& b)
{
    return a.version == b.version && a.enclosure == b.enclosure;
}

// Leaves the owner's pointer empty at once, so tests of that pointer already see the object as
// gone while its deletion waits for the event loop. The pointer's own deleter is not run.
template<typename T, typename Deleter>
void discard(std::unique_ptr<T, Deleter>& object)
{
    // It may be the one calling: it goes once its call has returned.
    if (object)
        object.release()->deleteLater();
}

} // namespace

void FeedUpdateEngine::ReplyDelete::operator()(QNetworkReply* reply) const
{
    // Disconnected first because abort() emits finished, which would otherwise run the handlers of
    // a reply nobody wants any more.
    reply->disconnect();
    reply->abort();
    reply->deleteLater();
}

UpdateEngine::Maker FeedUpdateEngine::maker(Setup setup)
{
    // The maker keeps its own copy of the setup and hands a fresh one to each engine, so it can be
    // called more than once.
    return [setup = std::move(setup)](UpdateUserDriver& driver, UpdateEngineDelegate& delegate) {
        return std::unique_ptr<UpdateEngine>(std::make_unique<FeedUpdateEngine>(setup, driver, delegate));
    };
}

FeedUpdateEngine::FeedUpdateEngine(Setup setup, UpdateUserDriver& driver, UpdateEngineDelegate& delegate)
    : m_setup(std::move(setup))
    , m_driver(driver)
    , m_delegate(delegate)
    , m_location(InstallLocation::of(m_setup.programPath))
    , m_settings(std::make_unique<QSettings>(m_setup.settingsFile, QSettings::IniFormat))
{
    // Ticks hourly although checks are a day apart; checkInBackgroundIfDue() decides. With a last
    // check at 9:30 and ticks on the hour, the next check comes at 10:00 the following day.
    m_daily.setInterval(std::chrono::hours(1));
    connect(&m_daily, &QTimer::timeout, this, &FeedUpdateEngine::checkInBackgroundIfDue);
}

FeedUpdateEngine::~FeedUpdateEngine()
{
    // release() and not finish(), so the delegate is told nothing by an engine that is being
    // destroyed.
    release();
}

std::optional<UpdateError> FeedUpdateEngine::start()
{
    // A second call succeeds without doing anything again. The failures below return before
    // m_started is set, so start() can be tried once more after one.
    if (m_started)
        return std::nullopt;
    if (!QDir().mkpath(m_setup.cacheFolder))
        return error(UpdateError::startFailed,
            QStringLiteral("The folder for downloaded updates %1 could not be made.")
                .arg(m_setup.cacheFolder));
    if (m_settings->status() != QSettings::NoError)
        return error(UpdateError::startFailed, QStringLiteral("The updater's settings could not be read."));
    m_started = true;
    // This copy has started once: the one it replaced is no longer needed, nor anything an install that
    // stopped part way left behind.
    if (!whyNotServed())
        ArchiveInstaller::removeLeftovers(m_location);
    // Must come before the queued call below, which offers whatever is pending by then.
    restorePending();
    // Asked while no answer is stored; setAutomaticChecks() stores it, so the question does not
    // come back. The pointer guard covers an answer given after the engine is gone.
    if (!m_settings->contains(QLatin1String(automaticChecksKey))) {
        m_driver.permissionRequest([self = QPointer(this)](bool automaticChecks, bool) {
            if (self)
                self->setAutomaticChecks(automaticChecks);
        });
    }
    m_daily.start();
    // Told once start() has returned, so the application has its engine in hand.
    QMetaObject::invokeMethod(
        this,
        [this] {
            tellInstalled();
            offerPending();
        },
        Qt::QueuedConnection);
    return std::nullopt;
}

// Gives the first reason this copy cannot update itself, or none if it can. It is worked out anew
// on each call, so callers ask right before they act.
std::optional<QString> FeedUpdateEngine::whyNotServed() const
{
    if (m_setup.feed.isEmpty() && !m_delegate.feedAddress())
        return QStringLiteral("No update feed is configured for this copy.");
    if (m_setup.publicKey.size() != 32)
        return QStringLiteral("No key to check updates with is configured for this copy.");
    return InstallLocation::whyNotServed(InstallLocation::examine(m_setup.programPath, m_setup.home));
}

bool FeedUpdateEngine::automaticChecks() const
{
    // Without a stored answer background checks stay off.
    return m_settings->value(QLatin1String(automaticChecksKey), false).toBool();
}

void FeedUpdateEngine::setAutomaticChecks(bool on)
{
    m_settings->setValue(QLatin1String(automaticChecksKey), on);
    m_settings->sync();
}

bool FeedUpdateEngine::automaticDownloads() const
{
    return m_settings->value(QLatin1String(automaticDownloadsKey), false).toBool();
}

void FeedUpdateEngine::setAutomaticDownloads(bool on)
{
    m_settings->setValue(QLatin1String(automaticDownloadsKey), on);
    m_settings->sync();
}

std::optional<QDateTime> FeedUpdateEngine::lastCheckDate() const
{
    // A missing or unreadable value gives an invalid date, which becomes none and makes a
    // background check due at once.
    const QDateTime date = m_settings->value(QLatin1String(lastCheckKey)).toDateTime();
    if (!date.isValid())
        return std::nullopt;
    return date;
}

UpdateTransport FeedUpdateEngine::transport() const
{
    // Plain HTTP to this machine only for a feed the application named (the test feed).
    return { m_setup.extraCertificates, m_delegate.feedAddress().has_value() };
}

// The caller owns the reply, and dropping it stops the read. A refused address returns an empty
// reply and sends its error through the event loop, so `done` runs after the caller has stored
// what was returned.
FeedUpdateEngine::Reply FeedUpdateEngine::readFeed(std::function<void(FeedResult)> done)
{
    const std::optional<QString> named = m_delegate.feedAddress();
    const QUrl address = named ? QUrl(*named, QUrl::StrictMode) : m_setup.feed;
    const std::optional<QNetworkRequest> request = transport().request(address);
    if (!request) {
        QMetaObject::invokeMethod(
            this,
            [done] {
                done(error(UpdateError::feedUnreadable,
                    QStringLiteral("The update feed's address is missing or not a secure one.")));
            },
            Qt::QueuedConnection);
        return {};
    }
    Reply reply(m_network.get(*request));
    UpdateTransport::limit(*reply, maxFeedBytes, [done] {
        done(error(UpdateError::feedUnreadable, QStringLiteral("The update feed is longer than any feed.")));
    });
    connect(reply.get(), &QNetworkReply::finished, this, [reply = reply.get(), done] {
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        // Zero means that no HTTP status arrived. A 404 is reported by its number here, while a
        // refused connection has status 0 and is reported as a network problem below.
        if (status != 0 && (status < 200 || status > 299)) {
            done(error(
                UpdateError::feedUnreadable, QStringLiteral("The update feed answered %1.").arg(status)));
            return;
        }
        if (reply->error() != QNetworkReply::NoError) {
            done(error(UpdateError::feedUnreadable,
                QStringLiteral("The update feed could not be read: %1.")
                    .arg(UpdateTransport::problem(reply->error()))));
            return;
        }
        std::optional<QList<UpdateItem>> items = UpdateFeed::parse(reply->readAll());
        if (!items) {
            done(error(
                UpdateError::feedMalformed, QStringLiteral("The update feed is not one this copy reads.")));
            return;
        }
        done(std::move(*items));
    });
    return reply;
}

// The test by which callbacks learn whether the cycle they were made for still runs; it is false
// both between cycles and during a later one.
bool FeedUpdateEngine::current(quint64 id) const
{
    return m_cycle && m_cycle->id == id;
}

// Wraps an answer handed to the driver so that it acts at most once, and just while its own cycle
// runs: a button from cycle 3 does nothing in cycle 4. The flag is shared because copies of a
// std::function must count as one answer. It is set before the action, which may end the cycle or
// lead back here.
std::function<void()> FeedUpdateEngine::once(quint64 id, std::function<void()> action)
{
    auto used = std::make_shared<bool>(false);
    return [self = QPointer(this), id, used, action = std::move(action)] {
        if (*used || !self || !self->current(id))
            return;
        *used = true;
        action();
    };
}

std::function<void(UpdateUserDriver::Choice)> FeedUpdateEngine::once(
    quint64 id, std::function<void(UpdateUserDriver::Choice)> action)
{
    auto used = std::make_shared<bool>(false);
    return [self = QPointer(this), id, used, action = std::move(action)](UpdateUserDriver::Choice choice) {
        if (*used || !self || !self->current(id))
            return;
        *used = true;
        action(choice);
    };
}

// Looks without offering: the driver is not involved, no cycle is started and the time of the last
// check stays as it was. A probe asked for while another is reading is dropped without a report.
void FeedUpdateEngine::probe()
{
    if (m_probeReply)
        return;
    m_probeReply = readFeed([this](const FeedResult& result) {
        // Let go before the delegate is told, so that the delegate may start another probe from
        // its callback.
        discard(m_probeReply);
        if (const auto* failure = std::get_if<UpdateError>(&result)) {
            m_delegate.didFinishCycle(CheckKind::probe, *failure);
            return;
        }
        const std::optional<UpdateItem> best
            = m_delegate.bestValidUpdate(std::get<QList<UpdateItem>>(result));
        if (!best) {
            m_delegate.didNotFindUpdate();
            m_delegate.didFinishCycle(
                CheckKind::probe, error(UpdateError::noUpdate, QStringLiteral("This copy is up to date.")));
            return;
        }
        m_delegate.didFindValidUpdate(*best);
        m_delegate.didFinishCycle(CheckKind::probe, std::nullopt);
    });
}

void FeedUpdateEngine::checkForUpdates()
{
    if (!m_started)
        return;
    // A check the person already has open, or an install in progress, is brought to the front
    // instead of being started over.
    if (m_cycle) {
        if (m_cycle->kind == CheckKind::userInitiated || m_installing) {
            m_driver.showUpdateInFocus();
            return;
        }
        // The person's check takes the place of a background one.
        abandon();
    }
    begin(CheckKind::userInitiated);
}

void FeedUpdateEngine::checkInBackgroundIfDue()
{
    if (!m_started || m_cycle || !automaticChecks())
        return;
    // A check 23 hours ago is 82,800 seconds back, less than the 86,400 of a day, so this tick
    // does nothing.
    const std::optional<QDateTime> last = lastCheckDate();
    if (last && last->secsTo(m_setup.now()) < 24 * 60 * 60)
        return;
    begin(CheckKind::scheduled);
}

void FeedUpdateEngine::begin(CheckKind kind)
{
    // The counter only grows, so a number held by an old callback cannot match a later cycle.
    m_cycle = Cycle { kind, ++m_cycles, std::nullopt, kind == CheckKind::userInitiated, true };
    const quint64 id = m_cycle->id;
    if (kind == CheckKind::userInitiated) {
        m_driver.userInitiatedCheck(once(id, [this] { finish(std::nullopt); }));
        // The driver may cancel before its call returns; the cycle is then over and no feed must
        // be read for it.
        if (!current(id))
            return;
    }
    m_feedReply = readFeed([this, id](const FeedResult& result) {
        // Tested before the reply is touched: the answer to a refused address is queued on its own
        // and may arrive when m_feedReply belongs to another cycle.
        if (!current(id))
            return;
        discard(m_feedReply);
        feedRead(result);
    });
}

void FeedUpdateEngine::feedRead(const FeedResult& result)
{
    if (const auto* failure = std::get_if<UpdateError>(&result)) {
        fail(*failure);
        return;
    }
    // Saved once a feed was read and understood. After a failure the old time stands, so the check
    // remains due on a later tick.
    m_settings->setValue(QLatin1String(lastCheckKey), m_setup.now());
    m_settings->sync();
    const std::optional<UpdateItem> best = m_delegate.bestValidUpdate(std::get<QList<UpdateItem>>(result));
    if (!best) {
        m_delegate.didNotFindUpdate();
        const UpdateError none = error(UpdateError::noUpdate,
            QStringLiteral("%1 %2 is the newest version.").arg(Branding::productName(), Branding::version()));
        // A person gets a message, and the cycle lasts until it is acknowledged; a background
        // check ends silently.
        if (m_cycle->kind == CheckKind::userInitiated)
            m_driver.updateNotFound(none, once(m_cycle->id, [this, none] { finish(none); }));
        else
            finish(none);
        return;
    }
    // Tested apart from the delegate's choice, so an equal or older build goes no further whatever
    // the delegate picks. For a copy at build 120, an offered 120 or 119 ends here.
    if (!VersionComparison::isNewer(best->version, m_setup.build)) {
        fail(error(UpdateError::verificationFailed,
            QStringLiteral("The feed offers build %1, which is not newer than this copy's build %2.")
                .arg(best->version, m_setup.build)));
        return;
    }
    found(*best);
}

void FeedUpdateEngine::found(const UpdateItem& item)
{
    // Stored before anything is offered, because the later steps take the item from the cycle and
    // not from their caller.
    m_cycle->item = item;
    m_delegate.didFindValidUpdate(item);
    if (m_cycle->kind == CheckKind::userInitiated) {
        const quint64 id = m_cycle->id;
        offer(item);
        // The reply may have come, and ended the cycle, before offer() returned.
        if (current(id))
            fetchNotes(item);
        return;
    }
    // The application holds this very install already: offering it again would make two.
    if (m_heldByApplication && isPending(item)) {
        finish(std::nullopt);
        return;
    }
    // An automatic download makes sense just for a copy that could install it. Otherwise the
    // update is offered undownloaded, and the reason comes up if the person accepts.
    if (!isPending(item) && automaticDownloads() && !whyNotServed()) {
        // By the time the offer is made keepPending() has run, so offer() presents the update as
        // downloaded.
        download([this, item] { offer(item); });
        return;
    }
    offer(item);
}

void FeedUpdateEngine::offer(const UpdateItem& item)
{
    const UpdateUserDriver::State state { m_cycle->kind == CheckKind::userInitiated,
        isPending(item) ? UpdateUserDriver::State::Stage::downloaded
                        : UpdateUserDriver::State::Stage::notDownloaded };
    m_driver.updateFound(
        item, state, once(m_cycle->id, [this](UpdateUserDriver::Choice choice) { foundAnswered(choice); }));
}

// Text carried by the item itself wins, then the notes' address, then that of the full notes. A
// failure goes to the driver alone and does not end the cycle, since an update can be installed
// without its notes.
void FeedUpdateEngine::fetchNotes(const UpdateItem& item)
{
    if (!item.description.isEmpty())
        return;
    const QUrl address = item.releaseNotesURL.isEmpty() ? item.fullReleaseNotesURL : item.releaseNotesURL;
    if (address.isEmpty())
        return;
    const std::optional<QNetworkRequest> request = transport().request(address);
    if (!request) {
        m_driver.releaseNotesFailed(error(
            UpdateError::downloadFailed, QStringLiteral("The release notes' address is not a secure one.")));
        return;
    }
    m_notesReply.reset(m_network.get(*request));
    const quint64 id = m_cycle->id;
    UpdateTransport::limit(*m_notesReply, ReleaseNotes::maxBytes, [this, id] {
        // Both this handler and the finished one may fire for one reply. Whichever comes first
        // discards it, and the other then finds the pointer empty.
        if (!current(id) || !m_notesReply)
            return;
        m_driver.releaseNotesFailed(error(
            UpdateError::downloadFailed, QStringLiteral("The release notes are longer than any notes.")));
        discard(m_notesReply);
    });
    connect(m_notesReply.get(), &QNetworkReply::finished, this, [this, id] {
        if (!current(id) || !m_notesReply)
            return;
        QNetworkReply& reply = *m_notesReply;
        const int status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (reply.error() == QNetworkReply::NoError && (status == 0 || (status >= 200 && status <= 299)))
            m_driver.releaseNotesDownloaded(reply.readAll());
        else
            m_driver.releaseNotesFailed(error(UpdateError::downloadFailed,
                QStringLiteral("The release notes could not be read (%1).")
                    .arg(status != 0 ? QString::number(status) : UpdateTransport::problem(reply.error()))));
        discard(m_notesReply);
    });
}

void FeedUpdateEngine::foundAnswered(UpdateUserDriver::Choice choice)
{
    // Dismissing leaves a downloaded archive pending, so it can be offered again; release() does
    // not touch it.
    if (choice == UpdateUserDriver::Choice::dismiss) {
        finish(std::nullopt);
        return;
    }
    // Asked after the person accepts and not before the offer, so a copy that cannot replace
    // itself still tells of new versions.
    if (const std::optional<QString> why = whyNotServed()) {
        fail(error(UpdateError::notServed, *why));
        return;
    }
    // From here on the driver hears about progress, even if the cycle began in the background.
    m_cycle->followed = true;
    if (isPending(*m_cycle->item))
        unpack();
    else
        download([this] { unpack(); });
}

// Fetches the cycle's archive and runs `then` once it is pending. A followed download skips the
// check here, because the unpack() that comes next verifies the archive anyway; an unfollowed one
// is verified first, since it may wait a long time before anyone installs it.
void FeedUpdateEngine::download(std::function<void()> then)
{
    const UpdateItem item = *m_cycle->item;
    const std::optional<QNetworkRequest> request = transport().request(item.enclosure.url);
    if (!request) {
        fail(error(UpdateError::downloadFailed, QStringLiteral("The update's address is not a secure one.")));
        return;
    }
    // Checked before a byte is written: an automatic download fills the cache unasked.
    const qint64 free = m_setup.freeSpace(m_setup.cacheFolder);
    // A negative figure does not stop the download; just a known shortage does.
    if (free >= 0 && free < item.enclosure.length) {
        // Rounded up to whole megabytes: 1,500,000 bytes become 2,499,999 / 1,000,000, shown as 2
        // MB, so the figure is not below what is needed.
        fail(error(UpdateError::downloadFailed,
            QStringLiteral("There is not enough free space for the update (%1 MB needed).")
                .arg((item.enclosure.length + 999'999) / 1'000'000)));
        return;
    }
    const quint64 id = m_cycle->id;
    // Copied once, so the callbacks below agree with the way this download began.
    const bool followed = m_cycle->followed;
    if (followed) {
        m_driver.downloadStarted(once(id, [this] { finish(std::nullopt); }));
        if (!current(id))
            return;
    }
    // Named by its digest: the feed's words never become a file name.
    const QString file
        = QDir(m_setup.cacheFolder)
              .absoluteFilePath(
                  QStringLiteral("update-%1.tar.gz").arg(QString::fromLatin1(item.enclosure.sha256.toHex())));
    UpdateDownload::Callbacks callbacks;
    // Without these two callbacks a background download reports no progress to the driver.
    if (followed) {
        callbacks.expectedLength = [this](qint64 bytes) { m_driver.expectedContentLength(bytes); };
        callbacks.received = [this](qint64 bytes) { m_driver.dataReceived(bytes); };
    }
    callbacks.finished
        = [this, id, item, file, followed, then = std::move(then)](std::optional<UpdateError> failure) {
              if (!current(id))
                  return;
              // The download is the object calling, and it holds this very callback with the
              // values captured in it, so its deletion has to wait.
              discard(m_download);
              if (failure) {
                  fail(*failure);
                  return;
              }
              if (followed) {
                  keepPending(item, file);
                  then();
                  return;
              }
              // Checked now, so that only a sound update is offered as downloaded.
              m_archive = std::make_unique<QFile>(file);
              if (!m_archive->open(QIODevice::ReadOnly)) {
                  // Nothing refers to this file yet, so it has to be removed here; dropPending()
                  // would not know of it.
                  QFile::remove(file);
                  fail(error(UpdateError::downloadFailed,
                      QStringLiteral("The downloaded update could not be read.")));
                  return;
              }
              m_check = std::make_unique<ArchiveCheck>(
                  *m_archive, item, m_setup.publicKey,
                  [this, id, item, file, then](std::optional<UpdateError> wrong) {
                      if (!current(id))
                          return;
                      discard(m_check);
                      // The reading thread has ended when this callback runs, so the file may
                      // close before the check object itself is deleted.
                      m_archive.reset();
                      if (wrong) {
                          QFile::remove(file);
                          fail(*wrong);
                          return;
                      }
                      // Recorded before `then`, which asks isPending() to choose the stage it
                      // shows.
                      keepPending(item, file);
                      then();
                  },
                  this);
          };
    m_download = std::make_unique<UpdateDownload>(
        m_network, *request, file, item.enclosure.length, std::move(callbacks), this);
}

// Needs both a cycle with an item and a pending file. The archive is verified on each install,
// even if a background download did so before, because the file may have lain in the cache since
// an earlier run.
void FeedUpdateEngine::unpack()
{
    const UpdateItem item = *m_cycle->item;
    if (m_cycle->followed)
        m_driver.extractionStarted();
    m_archive = std::make_unique<QFile>(m_pending->file);
    if (!m_archive->open(QIODevice::ReadOnly)) {
        dropPending();
        fail(error(
            UpdateError::verificationFailed, QStringLiteral("The downloaded update could not be read.")));
        return;
    }
    const quint64 id = m_cycle->id;
    // The check reads m_archive by reference on its own thread, so the file must stay open until
    // the callback comes.
    m_check = std::make_unique<ArchiveCheck>(
        *m_archive, item, m_setup.publicKey,
        [this, id](std::optional<UpdateError> wrong) {
            if (!current(id))
                return;
            discard(m_check);
            if (wrong) {
                // An archive that fails is deleted and forgotten, so accepting the update again
                // downloads it afresh.
                dropPending();
                fail(*wrong);
                return;
            }
            unpackChecked();
        },
        this);
}

void FeedUpdateEngine::unpackChecked()
{
    const UpdateItem item = *m_cycle->item;
    const std::optional<QString> folder = ArchiveInstaller::makeIncomingFolder(m_location);
    if (!folder) {
        fail(error(UpdateError::installFailed,
            QStringLiteral("No folder to unpack the update into could be made beside %1.")
                .arg(m_location.root)));
        return;
    }
    // Noted before unpacking starts, so release() removes a half-filled folder wherever the cycle
    // stops.
    m_incoming = *folder;
    // Verifying left the file at its end, and the unpacker reads from the current position.
    m_archive->seek(0);
    const quint64 id = m_cycle->id;
    ArchiveUnpacker::Callbacks callbacks;
    if (m_cycle->followed)
        callbacks.progress = [this](double fraction) { m_driver.extractionProgress(fraction); };
    callbacks.finished = [this, id, folder = *folder](std::optional<UpdateError> failure) {
        // A cycle that ended meanwhile has already had its folder removed, so there is nothing
        // left to go on with.
        if (current(id))
            unpacked(failure, folder);
    };
    m_unpacker = std::make_unique<ArchiveUnpacker>(
        *m_archive, item.enclosure.length, *folder, std::move(callbacks), this);
}

void FeedUpdateEngine::unpacked(std::optional<UpdateError> failure, const QString& folder)
{
    discard(m_unpacker);
    // The folder is examined only if tar succeeded; otherwise tar's own failure is the one
    // reported.
    const std::optional<UpdateError> wrong
        = failure ? failure : ArchiveInstaller::check(folder, m_location, m_cycle->item->version);
    if (wrong) {
        // This code means the archive holds another build, which no retry can mend. Other failures
        // keep the download: after a full disk, for example, it can be unpacked again.
        if (wrong->code == UpdateError::verificationFailed)
            dropPending();
        fail(*wrong);
        return;
    }
    // Set false by installNow(), where the application has already said that the install should
    // happen.
    if (!m_cycle->asksReady) {
        installAndRelaunch();
        return;
    }
    m_driver.readyToInstallAndRelaunch(
        once(m_cycle->id, [this](UpdateUserDriver::Choice choice) { readyAnswered(choice); }));
}

void FeedUpdateEngine::readyAnswered(UpdateUserDriver::Choice choice)
{
    // Putting it off removes the unpacked folder but keeps the archive, so a later install starts
    // from verifying and unpacking again.
    if (choice == UpdateUserDriver::Choice::dismiss)
        finish(std::nullopt);
    else
        installAndRelaunch();
}

void FeedUpdateEngine::installAndRelaunch()
{
    if (m_installing)
        return;
    // Set before the delegate is called: while it is true, a quit, another check or installNow()
    // cannot take this cycle apart.
    m_installing = true;
    const UpdateItem item = *m_cycle->item;
    m_delegate.willInstallUpdate(item);
    if (const std::optional<UpdateError> failure = ArchiveInstaller::switchTo(m_incoming, m_location)) {
        m_installing = false;
        fail(*failure);
        return;
    }
    // The path no longer names a new copy to clean up, and release() must not delete anything by
    // it.
    m_incoming.clear();
    // Written before the launch, because the new process reads this record when it starts. If the
    // launch fails the record is corrected below, and the next start reports an install without a
    // relaunch.
    noteInstalled(item, true);
    m_delegate.willRelaunch();
    m_driver.installing(false, [] {});
    // Having no launch function counts as a failed launch. The new copy is in place either way, so
    // the error asks the person to start it.
    if (!m_setup.launch || !m_setup.launch(m_setup.programPath, {})) {
        noteInstalled(item, false);
        m_installing = false;
        fail(error(UpdateError::relaunchFailed,
            QStringLiteral("%1 was updated but could not start again; start it yourself.")
                .arg(Branding::productName())));
        return;
    }
    // The cycle ends before the quit is requested, and m_installing stays true, so
    // applicationWillQuit() leaves this install alone.
    finish(std::nullopt);
    if (m_setup.quit)
        m_setup.quit();
}

// Needs a running cycle and does not end it: that happens when the driver's acknowledgement calls
// finish(). Until then no background check starts.
void FeedUpdateEngine::fail(const UpdateError& failure)
{
    m_driver.updaterError(failure, once(m_cycle->id, [this, failure] { finish(failure); }));
}

void FeedUpdateEngine::finish(std::optional<UpdateError> failure)
{
    if (!m_cycle)
        return;
    // Copied because release() clears the cycle. The delegate is told last, when the engine is
    // idle again, so it can begin another check from there.
    const CheckKind kind = m_cycle->kind;
    release();
    m_delegate.didFinishCycle(kind, failure);
}

// Ends a cycle without waiting for an answer: what the driver shows is taken down, and the
// delegate hears of an end without an error.
void FeedUpdateEngine::abandon()
{
    if (!m_cycle)
        return;
    const CheckKind kind = m_cycle->kind;
    release();
    m_driver.dismissUpdateInstallation();
    m_delegate.didFinishCycle(kind, std::nullopt);
}

// Stops whatever the cycle has running and tells nobody; finish() and abandon() do the telling.
// The pending update is left alone.
void FeedUpdateEngine::release()
{
    // Cleared first, so a callback that still arrives during the steps below finds its cycle gone.
    m_cycle.reset();
    m_feedReply.reset();
    m_notesReply.reset();
    // Cancelled at once but deleted later, since this may run inside one of the object's own
    // callbacks, such as a cancel during progress.
    if (m_download) {
        m_download->cancel();
        discard(m_download);
    }
    if (m_unpacker) {
        m_unpacker->cancel();
        discard(m_unpacker);
    }
    // Waits for a check still reading the archive before the archive closes.
    m_check.reset();
    m_archive.reset();
    // Comes after tar has been stopped, which could otherwise go on writing into the folder while
    // it is being removed.
    if (!m_incoming.isEmpty()) {
        QDir(m_incoming).removeRecursively();
        m_incoming.clear();
    }
}

// The application may take the install over by returning true and calling the given function
// later; otherwise it is done here, before this call returns.
void FeedUpdateEngine::applicationWillQuit()
{
    if (!m_started || m_installing || !m_pending)
        return;
    // Whatever this run still had going for the update ends here, so only one install stays pending.
    abandon();
    const UpdateItem item = m_pending->item;
    // once() does not fit here, since no cycle is running that the answer could belong to; the
    // flag alone limits it to one use.
    auto used = std::make_shared<bool>(false);
    const bool kept = m_delegate.installOnQuit(item, [self = QPointer(this), used] {
        if (*used || !self)
            return;
        *used = true;
        self->installNow();
    });
    if (kept) {
        // found() reads this to keep a background check from offering the same release a second
        // time.
        m_heldByApplication = true;
        return;
    }
    installAtQuit();
}

void FeedUpdateEngine::installNow()
{
    if (m_installing || !m_pending)
        return;
    if (m_cycle) {
        if (m_cycle->kind == CheckKind::userInitiated && m_cycle->followed)
            return; // the person's own install is under way
        abandon();
    }
    if (whyNotServed())
        return;
    // Both flags are off: no progress is shown and no question asked, so unpacking leads straight
    // to the install and relaunch.
    m_cycle = Cycle { CheckKind::scheduled, ++m_cycles, m_pending->item, false, false };
    unpack();
}

// Does the whole install before returning, because the process is about to end: the archive is
// verified on this thread, tar is waited for, and nothing is launched afterwards.
void FeedUpdateEngine::installAtQuit()
{
    if (whyNotServed())
        return;
    const UpdateItem item = m_pending->item;
    m_cycle = Cycle { CheckKind::scheduled, ++m_cycles, item, false, false };
    // Nothing is shown at quit: a failure leaves the installed copy as it is and ends the cycle with it.
    const auto end = [this](std::optional<UpdateError> failure) {
        // Read before release(), which clears the cycle it comes from.
        const CheckKind kind = m_cycle->kind;
        release();
        m_delegate.didFinishCycle(kind, failure);
    };
    m_archive = std::make_unique<QFile>(m_pending->file);
    const std::optional<UpdateError> wrong = m_archive->open(QIODevice::ReadOnly)
        ? ArchiveVerifier::verify(*m_archive, item, m_setup.publicKey)
        : error(UpdateError::verificationFailed, QStringLiteral("The downloaded update could not be read."));
    // A file that cannot be opened is treated like one that fails verification: it is forgotten,
    // and the installed copy stays as it is.
    if (wrong) {
        dropPending();
        end(wrong);
        return;
    }
    const std::optional<QString> folder = ArchiveInstaller::makeIncomingFolder(m_location);
    if (!folder) {
        end(error(UpdateError::installFailed,
            QStringLiteral("No folder to unpack the update into could be made beside %1.")
                .arg(m_location.root)));
        return;
    }
    m_incoming = *folder;
    m_archive->seek(0);
    // A local object without callbacks suffices, since waitForFinished() returns the outcome
    // directly.
    ArchiveUnpacker unpacker(*m_archive, item.enclosure.length, *folder, {});
    std::optional<UpdateError> failure = unpacker.waitForFinished();
    if (!failure)
        failure = ArchiveInstaller::check(*folder, m_location, item.version);
    if (failure) {
        if (failure->code == UpdateError::verificationFailed)
            dropPending();
        end(failure);
        return;
    }
    m_installing = true;
    m_delegate.willInstallUpdate(item);
    failure = ArchiveInstaller::switchTo(*folder, m_location);
    if (!failure) {
        m_incoming.clear();
        // Recorded as not relaunched, so the next start tells the driver of an update made at
        // quit.
        noteInstalled(item, false);
    }
    m_installing = false;
    end(failure);
}

bool FeedUpdateEngine::isPending(const UpdateItem& item) const
{
    return m_pending && sameRelease(m_pending->item, item);
}

void FeedUpdateEngine::keepPending(const UpdateItem& item, const QString& file)
{
    // One archive is kept at a time. Files are named by digest, so the same archive gives the same
    // path, and deleting it here would remove the new download.
    if (m_pending && m_pending->file != file)
        QFile::remove(m_pending->file);
    m_pending = Pending { item, file };
    // The application's hold was on the update that was pending before, not on this one.
    m_heldByApplication = false;
    // Saved in the feed's own format, so that restorePending() can read it back with the feed
    // parser.
    m_settings->setValue(QLatin1String(pendingItemKey), QString::fromUtf8(UpdateFeed::document({ item })));
    m_settings->setValue(QLatin1String(pendingFileKey), file);
    m_settings->sync();
}

// Forgets the pending update in all three places: the file, the member and the settings. A later
// check that finds the release again treats it as not downloaded.
void FeedUpdateEngine::dropPending()
{
    if (m_pending)
        QFile::remove(m_pending->file);
    m_pending.reset();
    m_heldByApplication = false;
    m_settings->remove(QLatin1String("Pending"));
    m_settings->sync();
}

void FeedUpdateEngine::restorePending()
{
    const std::optional<QList<UpdateItem>> items
        = UpdateFeed::parse(m_settings->value(QLatin1String(pendingItemKey)).toString().toUtf8());
    const QString file = m_settings->value(QLatin1String(pendingFileKey)).toString();
    if (!items || items->size() != 1) {
        // Saved values that do not give exactly one item are cleared away; with nothing saved
        // there is nothing to do.
        if (m_settings->contains(QLatin1String(pendingFileKey)))
            dropPending();
        return;
    }
    // Assigned before the tests because dropPending() deletes the file named here. A missing file
    // has size 0, so for an archive of 5,000 bytes the length test catches both that and one cut
    // at 4,000. Digest and signature wait until the install.
    m_pending = Pending { items->first(), file };
    // A download that is gone, cut short, or for a build this copy already is, is offered no more.
    if (QFileInfo(file).size() != m_pending->item.enclosure.length
        || !VersionComparison::isNewer(m_pending->item.version, m_setup.build))
        dropPending();
}

void FeedUpdateEngine::offerPending()
{
    // A check that began before this queued call goes first, and the pending update is then met in
    // found().
    if (!m_pending || m_cycle || m_installing)
        return;
    // Offered again as a background find of a downloaded update, if the application still wants it.
    m_cycle = Cycle { CheckKind::scheduled, ++m_cycles, std::nullopt, false, true };
    // The delegate is asked again because its answer may have changed since the download. Choosing
    // none, or another release, drops the archive.
    const std::optional<UpdateItem> best = m_delegate.bestValidUpdate({ m_pending->item });
    if (!best || !isPending(*best)) {
        dropPending();
        finish(error(UpdateError::noUpdate, QStringLiteral("The downloaded update is no longer offered.")));
        return;
    }
    m_cycle->item = *best;
    m_delegate.didFindValidUpdate(*best);
    offer(*best);
}

// Records the build for tellInstalled() and gives up the archive, which has served its purpose
// once the new copy is in place.
void FeedUpdateEngine::noteInstalled(const UpdateItem& item, bool relaunched)
{
    m_settings->setValue(QLatin1String(installedBuildKey), item.version);
    m_settings->setValue(QLatin1String(installedRelaunchedKey), relaunched);
    if (m_pending)
        QFile::remove(m_pending->file);
    m_pending.reset();
    m_settings->remove(QLatin1String("Pending"));
    m_settings->sync();
}

void FeedUpdateEngine::tellInstalled()
{
    if (!m_settings->contains(QLatin1String(installedBuildKey)))
        return;
    const QString build = m_settings->value(QLatin1String(installedBuildKey)).toString();
    const bool relaunched = m_settings->value(QLatin1String(installedRelaunchedKey)).toBool();
    // Removed before the driver is told, so an install is announced once at most.
    m_settings->remove(QLatin1String("Installed"));
    m_settings->sync();
    // If another build runs than the one recorded, the record is cleared without a word, since the
    // announcement would be untrue.
    if (build == m_setup.build)
        m_driver.installedAndRelaunched(relaunched, [] {});
}

} // namespace Lumivane
