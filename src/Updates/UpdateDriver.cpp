/*
 * Turns the engine's calls into stages of the update session, and the session's button callbacks
 * into answers for the engine. A call that must wait for a person parks its action in
 * m_foundReply, m_cancel or m_acknowledge, and the callbacks set up by connectSession take it out
 * and run it. m_installChosen carries the choice to install over to readyToInstallAndRelaunch, so
 * the same question is not put twice. m_personAsked tells a watched cycle from a quiet one:
 * userInitiatedCheck and updateFound set it, hide clears it and updaterError reads it.
 */
#include "UpdateDriver.h"

#include "LumivaneCore/Branding.h"
#include "UpdateAutoInstall.h"

#include <QFile>
#include <QPointer>
#include <QStringDecoder>
#include <QTimer>

namespace Lumivane {

namespace {

QString decimal(int code)
{
    return QString::number(code);
}

// Takes an action out of its field before it runs, so it runs at most once.
template<typename F, typename... Args>
void take(F& field, Args&&... args)
{
    // The field is already empty when the action runs, so an action that leads back here is not
    // run again, and a new one it stores there is kept.
    if (F action = std::exchange(field, nullptr))
        action(std::forward<Args>(args)...);
}

} // namespace

UpdateDriver::UpdateDriver(UpdateAutoInstall& autoInstall, Services services, QObject* parent)
    : QObject(parent)
    , m_autoInstall(autoInstall)
    , m_services(std::move(services))
{
    if (!m_services.later) {
        m_services.later = [this](std::chrono::milliseconds delay, std::function<void()> action) {
            QTimer::singleShot(delay, this, std::move(action));
        };
    }
    connectSession();
}

void UpdateDriver::connectSession()
{
    // The guarded pointer turns null with the driver, so a copy of a callback that outlives the
    // driver does nothing.
    const QPointer<UpdateDriver> self(this);
    m_session.onInstall = [self] {
        if (self)
            self->chooseInstall();
    };
    m_session.onLater = [self] {
        if (!self)
            return;
        self->answerFound(Choice::dismiss);
        self->hide();
    };
    m_session.onCancel = [self] {
        if (!self)
            return;
        take(self->m_cancel);
        self->answerFound(Choice::dismiss);
        self->hide();
    };
    m_session.onClose = [self] {
        if (!self)
            return;
        take(self->m_acknowledge);
        self->hide();
    };
    m_session.onRetry = [self] {
        if (!self)
            return;
        // Acknowledge comes before the retry. In the other order this could run an acknowledge
        // stored by the new check.
        take(self->m_acknowledge);
        self->m_retry();
    };
}

void UpdateDriver::record(const QString& event, const QMap<QString, QString>& fields) const
{
    if (m_services.record)
        m_services.record(event, fields);
}

void UpdateDriver::answerFound(Choice choice)
{
    take(m_foundReply, choice);
}

void UpdateDriver::show()
{
    if (m_services.window.show)
        m_services.window.show();
}

void UpdateDriver::hide()
{
    if (m_services.window.hide)
        m_services.window.hide();
    // An error that arrives after this is acknowledged without opening the window again.
    m_personAsked = false;
}

void UpdateDriver::chooseInstall()
{
    // Choice and stage are set before the reply runs. The reply may lead straight into later
    // steps, and setting the stage afterwards would put the session back to downloading.
    m_installChosen = true;
    m_session.setStage(UpdateSession::Stage::downloading);
    m_session.setReceived(0);
    answerFound(Choice::install);
}

void UpdateDriver::permissionRequest(std::function<void(bool, bool)> reply)
{
    if (reply)
        reply(true, false);
}

void UpdateDriver::userInitiatedCheck(std::function<void()> cancel)
{
    // What the last cycle left is cleared before the window opens, or old notes, dates or byte
    // counts could show beside a new version.
    m_installChosen = false;
    m_session.setReceived(0);
    m_session.setExpected(0);
    m_session.setExtraction(0);
    m_session.setNotes({});
    m_session.setNotesFailed(false);
    m_session.setNotesURL(std::nullopt);
    m_session.setReleased(std::nullopt);
    m_personAsked = true;
    m_cancel = std::move(cancel);
    m_session.setStage(UpdateSession::Stage::checking);
    show();
}

void UpdateDriver::updateFound(const UpdateItem& item, State state, std::function<void(Choice)> reply)
{
    m_cancel = nullptr;
    const bool downloaded = state.stage != State::Stage::notDownloaded;
    // A quiet cycle leaves the session's texts and the window alone. The reply waits in the idle
    // installer only when the update is downloaded and the predicate allows it; otherwise the
    // offer is recorded and declined at once.
    if (!state.userInitiated) {
        if (downloaded && m_installsAutomatically()) {
            const QPointer<UpdateDriver> self(this);
            m_autoInstall.installWhenIdle(item.displayVersion, [self, reply = std::move(reply)] {
                if (!self)
                    return;
                // Set before the reply, so that readyToInstallAndRelaunch answers install directly
                // instead of opening the window with an offer.
                self->m_installChosen = true;
                reply(Choice::install);
            });
        } else {
            record(QStringLiteral("update-found-quietly"),
                { { QStringLiteral("offeredVersion"), item.displayVersion } });
            reply(Choice::dismiss);
        }
        return;
    }
    m_personAsked = true;
    m_foundReply = std::move(reply);
    m_session.setVersion(item.displayVersion);
    m_session.setReleased(item.date);
    if (!item.releaseNotesURL.isEmpty())
        m_session.setNotesURL(item.releaseNotesURL);
    else if (!item.fullReleaseNotesURL.isEmpty())
        m_session.setNotesURL(item.fullReleaseNotesURL);
    else
        m_session.setNotesURL(std::nullopt);
    if (item.description.size() > ReleaseNotes::maxBytes)
        m_session.setNotesFailed(true);
    else if (!item.description.isEmpty())
        m_session.setNotes(ReleaseNotes::parse(item.description));
    // An update that is already downloaded is answered with install straight away, without showing
    // the offer first.
    if (downloaded)
        chooseInstall();
    else
        m_session.setStage(UpdateSession::Stage::found);
    show();
    if (m_services.testInstall) {
        record(QStringLiteral("update-test"),
            { { QStringLiteral("action"),
                QStringLiteral("pressing Install and Relaunch for the harness") } });
        const QPointer<UpdateDriver> self(this);
        m_services.later(std::chrono::milliseconds(2000), [self] {
            if (self && self->m_session.stage() == UpdateSession::Stage::found)
                self->chooseInstall();
        });
    }
}

void UpdateDriver::releaseNotesDownloaded(const QByteArray& data)
{
    QStringDecoder decode(QStringDecoder::Utf8);
    // Decoding runs only within the size limit, and the error flag is read after it. Oversized
    // data and broken UTF-8 both end as empty text, and a result without sections sets the failed
    // flag.
    QString text = data.size() <= ReleaseNotes::maxBytes ? decode(data) : QString();
    if (decode.hasError())
        text.clear();
    const QList<ReleaseNotes::Section> notes = ReleaseNotes::parse(text);
    m_session.setNotes(notes);
    m_session.setNotesFailed(notes.isEmpty());
}

void UpdateDriver::releaseNotesFailed(const UpdateError& error)
{
    m_session.setNotesFailed(true);
    record(QStringLiteral("update-notes-failed"), { { QStringLiteral("errorCode"), decimal(error.code) } });
}

void UpdateDriver::updateNotFound(const UpdateError&, std::function<void()> acknowledge)
{
    m_cancel = nullptr;
    m_acknowledge = std::move(acknowledge);
    m_session.setStage(UpdateSession::Stage::upToDate);
    show();
}

void UpdateDriver::updaterError(const UpdateError& error, std::function<void()> acknowledge)
{
    m_cancel = nullptr;
    m_foundReply = nullptr;
    record(QStringLiteral("update-error"),
        { { QStringLiteral("domain"), error.domain }, { QStringLiteral("errorCode"), decimal(error.code) } });
    // In a quiet cycle there is no button to press, so the acknowledge runs at once instead of
    // being held.
    if (!m_personAsked) {
        if (acknowledge)
            acknowledge();
        return;
    }
    m_acknowledge = std::move(acknowledge);
    m_session.fail(error.description);
    show();
}

void UpdateDriver::downloadStarted(std::function<void()> cancel)
{
    m_cancel = std::move(cancel);
    m_session.setStage(UpdateSession::Stage::downloading);
    m_session.setReceived(0);
}

void UpdateDriver::expectedContentLength(qint64 bytes)
{
    // A negative length becomes 0, which the session treats as size unknown. Cast directly, -1
    // would become 18446744073709551615.
    m_session.setExpected(quint64(std::max<qint64>(0, bytes)));
}

void UpdateDriver::dataReceived(qint64 bytes)
{
    // The count is added to the total so far: 1000 received and a call with 500 gives 1500.
    m_session.setReceived(m_session.received() + quint64(std::max<qint64>(0, bytes)));
}

void UpdateDriver::extractionStarted()
{
    m_cancel = nullptr;
    m_session.setStage(UpdateSession::Stage::extracting);
    m_session.setExtraction(0);
}

void UpdateDriver::extractionProgress(double fraction)
{
    m_session.setExtraction(fraction);
}

void UpdateDriver::readyToInstallAndRelaunch(std::function<void(Choice)> reply)
{
    // A choice made earlier, by the button or through the idle installer, is used here. Without
    // one the reply is parked and the window shows an offer, where Later dismisses it.
    if (m_installChosen) {
        m_session.setStage(UpdateSession::Stage::installing);
        if (reply)
            reply(Choice::install);
        return;
    }
    m_foundReply = std::move(reply);
    m_session.setStage(UpdateSession::Stage::found);
    show();
}

void UpdateDriver::installing(bool applicationTerminated, std::function<void()>)
{
    m_session.setStage(UpdateSession::Stage::installing);
    record(QStringLiteral("update-installing"),
        { { QStringLiteral("version"), m_session.version() },
            { QStringLiteral("terminated"),
                applicationTerminated ? QStringLiteral("true") : QStringLiteral("false") } });
}

void UpdateDriver::installedAndRelaunched(bool relaunched, std::function<void()> acknowledge)
{
    record(QStringLiteral("update-installed"),
        { { QStringLiteral("relaunched"), relaunched ? QStringLiteral("true") : QStringLiteral("false") } });
    if (acknowledge)
        acknowledge();
    hide();
}

void UpdateDriver::showUpdateInFocus()
{
    if (m_services.window.visible && m_services.window.visible())
        show();
}

void UpdateDriver::dismissUpdateInstallation()
{
    // Held actions are dropped without being run, so a late button press cannot answer a cycle
    // that is over. Clearing the choice keeps it from approving the next update.
    m_foundReply = nullptr;
    m_cancel = nullptr;
    m_acknowledge = nullptr;
    m_installChosen = false;
    hide();
}

bool UpdateDriver::windowShouldClose()
{
    // The close box acts as the button that leaves the current stage, and does nothing while
    // installing. The result is false at each stage because hiding is left to the callbacks.
    switch (m_session.stage()) {
    case UpdateSession::Stage::checking:
    case UpdateSession::Stage::downloading:
    case UpdateSession::Stage::extracting:
        m_session.press(QStringLiteral("cancel"));
        break;
    case UpdateSession::Stage::found:
        m_session.press(QStringLiteral("later"));
        break;
    case UpdateSession::Stage::installing:
        break;
    case UpdateSession::Stage::upToDate:
    case UpdateSession::Stage::failed:
        m_session.press(QStringLiteral("close"));
        break;
    }
    return false;
}

QRect UpdateDriver::fitOnScreen(QRect frame, QRect available)
{
    if (frame.height() > available.height())
        frame.setHeight(available.height());
    // Edges are position plus size, since QRect::bottom() and right() lie one less than that. In
    // an area 800 high at y 0, a frame at y 700 and 300 high ends at 1000 and moves to 500.
    if (frame.y() + frame.height() > available.y() + available.height())
        frame.moveTop(available.y() + available.height() - frame.height());
    if (frame.y() < available.y())
        frame.moveTop(available.y());
    if (frame.x() < available.x())
        frame.moveLeft(available.x());
    // Checked after the left edge, so the right edge wins: in an area 1000 wide at x 0, a frame
    // 1200 wide ends up at x -200.
    if (frame.x() + frame.width() > available.x() + available.width())
        frame.moveLeft(available.x() + available.width() - frame.width());
    return frame;
}

void UpdateDriver::preview(const QString& stage, const std::optional<QString>& notesFile)
{
    m_session.setVersion(Branding::version());
    m_session.setReleased(QDateTime::currentDateTimeUtc());
    if (notesFile) {
        QFile file(*notesFile);
        if (file.open(QIODevice::ReadOnly))
            m_session.setNotes(ReleaseNotes::parse(QString::fromUtf8(file.readAll())));
    }
    QUrl notes = Branding::siteURL();
    QString path = notes.path();
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    notes.setPath(path + QStringLiteral("release-notes/") + Branding::productName() + QLatin1Char('-')
        + Branding::version() + QStringLiteral(".html"));
    m_session.setNotesURL(notes);
    using Stage = UpdateSession::Stage;
    // Case does not matter, and a word without a branch below shows the offer.
    const QString word = stage.toLower();
    if (word == QLatin1String("checking")) {
        m_session.setStage(Stage::checking);
    } else if (word == QLatin1String("downloading")) {
        m_session.setStage(Stage::downloading);
        m_session.setExpected(3140000);
        m_session.setReceived(1950000);
    } else if (word == QLatin1String("installing")) {
        m_session.setStage(Stage::installing);
    } else if (word == QLatin1String("uptodate")) {
        m_session.setStage(Stage::upToDate);
    } else if (word == QLatin1String("failed")) {
        m_session.fail(QStringLiteral("The download from ") + Branding::siteHost()
            + QStringLiteral(" stopped part way. Check this computer is online and press Try Again."));
    } else {
        m_session.setStage(Stage::found);
    }
    // Replaces the handler from connectSession, so Install in a preview only changes the stage and
    // answers no reply.
    m_session.onInstall = [session = QPointer(&m_session)] {
        if (session)
            session->setStage(UpdateSession::Stage::downloading);
    };
    show();
}

} // namespace Lumivane
