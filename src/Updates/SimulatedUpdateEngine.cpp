/*
 * Plays update cycles from a script against the driver and the delegate, fetching and replacing
 * nothing. Each check counts m_cycle up and queues its work through next(), which drops steps left
 * over from an earlier count. The delegate picks the item, the driver shows it, and the reply
 * leads on through the download and install steps or ends the cycle. endCycle() records each end
 * and reports it to the delegate. m_script.downloaded is changed along the way and outlasts a
 * cycle, so it shapes later checks and what happens at quit.
 */
#include "SimulatedUpdateEngine.h"

#include <QPointer>
#include <QTimeZone>
#include <QTimer>

namespace Lumivane {

namespace {

using Choice = UpdateUserDriver::Choice;

UpdateError noUpdate()
{
    return { .code = UpdateError::noUpdate, .description = QStringLiteral("You have the newest version.") };
}

} // namespace

// One release that carries its notes in its description, so checkForUpdates() delivers none
// separately, played with a pause of 400 ms before each step.
SimulatedUpdateEngine::Script SimulatedUpdateEngine::Script::sample()
{
    Script script;
    UpdateItem item;
    item.version = QStringLiteral("999999");
    item.displayVersion = QStringLiteral("9.9");
    item.date = QDateTime(QDate(2026, 3, 6), QTime(3, 0), QTimeZone::utc());
    item.description = QStringLiteral(
        "<h2>New</h2><ul><li>Presets remember each display's <b>input</b>.</li><li>Faster start.</li></ul>"
        "<h2>Fixed</h2><ul><li>A sleeping monitor no longer stalls the menu.</li></ul>");
    script.items = { item };
    script.step = std::chrono::milliseconds(400);
    return script;
}

SimulatedUpdateEngine::SimulatedUpdateEngine(
    UpdateUserDriver& driver, UpdateEngineDelegate& delegate, Script script, QObject* parent)
    : QObject(parent)
    , m_driver(driver)
    , m_delegate(delegate)
    , m_script(std::move(script))
{ }

// The script is copied for each engine made, so a change one engine makes to its own, such as
// marking the update downloaded, does not reach the next.
UpdateEngine::Maker SimulatedUpdateEngine::maker(Script script)
{
    return
        [script](UpdateUserDriver& driver, UpdateEngineDelegate& delegate) -> std::unique_ptr<UpdateEngine> {
            return std::make_unique<SimulatedUpdateEngine>(driver, delegate, script);
        };
}

// Runs `step` later, never inside the call, and only if the engine still exists and the cycle is
// the same: a step queued in cycle 3 is dropped once a cancel or a new check has made it 4. A step
// time of zero still goes through the event loop.
template<typename F>
void SimulatedUpdateEngine::next(F step)
{
    const int cycle = m_cycle;
    auto guarded = [self = QPointer(this), cycle, step = std::move(step)] {
        if (self && self->m_cycle == cycle)
            step();
    };
    if (m_script.step.count() == 0)
        QMetaObject::invokeMethod(this, std::move(guarded), Qt::QueuedConnection);
    else
        QTimer::singleShot(m_script.step, this, std::move(guarded));
}

std::optional<UpdateError> SimulatedUpdateEngine::start()
{
    // A scripted start error is returned without asking for permission. When permission is asked,
    // the answer changes nothing here.
    if (!m_script.startError)
        m_driver.permissionRequest([](bool, bool) {});
    return m_script.startError;
}

void SimulatedUpdateEngine::endCycle(CheckKind kind, std::optional<UpdateError> error)
{
    // The code is recorded first because the error is moved away in the next call; 0 stands for a
    // cycle that ended without one.
    m_ended.append(error ? error->code : 0);
    m_delegate.didFinishCycle(kind, std::move(error));
}

void SimulatedUpdateEngine::probe()
{
    ++m_cycle;
    next([this] {
        // The answer is not used: the items come from the script whatever address is named.
        m_delegate.feedAddress();
        if (m_script.feedError)
            return endCycle(CheckKind::probe, m_script.feedError);
        if (const std::optional<UpdateItem> item = m_delegate.bestValidUpdate(m_script.items)) {
            m_delegate.didFindValidUpdate(*item);
            return endCycle(CheckKind::probe, std::nullopt);
        }
        m_delegate.didNotFindUpdate();
        endCycle(CheckKind::probe, noUpdate());
    });
}

void SimulatedUpdateEngine::checkForUpdates()
{
    ++m_cycle;
    // Counting the cycle up before ending it drops the queued steps, which could otherwise go on
    // and end it a second time. The QPointer turns a cancel kept beyond the engine's life into no
    // action.
    m_driver.userInitiatedCheck([self = QPointer(this)] {
        if (!self)
            return;
        ++self->m_cycle;
        self->endCycle(CheckKind::userInitiated, std::nullopt);
    });
    next([this] {
        m_delegate.feedAddress();
        if (m_script.feedError) {
            // Copied for the acknowledgement, which may come later; the cycle ends only then.
            const UpdateError error = *m_script.feedError;
            return m_driver.updaterError(error, [this, error] { endCycle(CheckKind::userInitiated, error); });
        }
        const std::optional<UpdateItem> found = m_delegate.bestValidUpdate(m_script.items);
        if (!found) {
            m_delegate.didNotFindUpdate();
            return m_driver.updateNotFound(
                noUpdate(), [this] { endCycle(CheckKind::userInitiated, noUpdate()); });
        }
        const UpdateItem item = *found;
        m_delegate.didFindValidUpdate(item);
        const UpdateUserDriver::State state { .userInitiated = true,
            .stage = m_script.downloaded ? UpdateUserDriver::State::Stage::downloaded
                                         : UpdateUserDriver::State::Stage::notDownloaded };
        m_driver.updateFound(item, state, [this, item](Choice choice) {
            if (choice == Choice::dismiss)
                return endCycle(CheckKind::userInitiated, std::nullopt);
            // An update downloaded in an earlier cycle, or marked so by the script, goes straight
            // to the install question.
            if (m_script.downloaded)
                return readyToInstall(item, CheckKind::userInitiated);
            download(item, CheckKind::userInitiated);
        });
        // Separate notes matter only for an item that carries none. Empty notes in the script play
        // a failed notes download, which does not end the cycle.
        if (item.description.isEmpty()) {
            if (m_script.notes.isEmpty())
                m_driver.releaseNotesFailed({ .code = UpdateError::downloadFailed,
                    .description = QStringLiteral("The notes did not download.") });
            else
                m_driver.releaseNotesDownloaded(m_script.notes);
        }
    });
}

void SimulatedUpdateEngine::download(const UpdateItem& item, CheckKind kind)
{
    m_driver.downloadStarted([self = QPointer(this), kind] {
        if (!self)
            return;
        ++self->m_cycle;
        self->endCycle(kind, std::nullopt);
    });
    m_driver.expectedContentLength(m_script.archiveBytes);
    // At least one piece is reported, which also keeps the division below from dividing by zero.
    const int chunks = std::max(1, m_script.chunks);
    // The pieces are queued together, so each falls due about one step from now instead of one
    // step after the piece before it.
    for (int chunk = 0; chunk < chunks; ++chunk) {
        next([this, chunks] { m_driver.dataReceived(m_script.archiveBytes / chunks); });
    }
    next([this, item, kind] {
        // A scripted download error is looked at only here, in the step queued behind the pieces,
        // so it does not hold them back.
        if (m_script.downloadError) {
            const UpdateError error = *m_script.downloadError;
            return m_driver.updaterError(error, [this, error, kind] { endCycle(kind, error); });
        }
        m_driver.extractionStarted();
        m_driver.extractionProgress(0.5);
        next([this, item, kind] {
            m_driver.extractionProgress(1.0);
            // From here on the update counts as downloaded even if the person then declines: a
            // later check skips the download, and applicationWillQuit() offers it.
            m_script.downloaded = true;
            readyToInstall(item, kind);
        });
    });
}

// Declining ends the cycle without an error and leaves the update marked as downloaded.
void SimulatedUpdateEngine::readyToInstall(const UpdateItem& item, CheckKind kind)
{
    m_driver.readyToInstallAndRelaunch([this, item, kind](Choice choice) {
        if (choice == Choice::install)
            installNow(item, kind);
        else
            endCycle(kind, std::nullopt);
    });
}

void SimulatedUpdateEngine::installNow(const UpdateItem& item, CheckKind kind)
{
    m_delegate.willInstallUpdate(item);
    m_delegate.willRelaunch();
    m_driver.installing(true, [] {});
    ++m_installs;
    // Cleared so that quitting afterwards does not install the same update again.
    m_script.downloaded = false;
    // Nothing is replaced and nothing relaunches here.
    m_driver.installedAndRelaunched(false, [this, kind] { endCycle(kind, std::nullopt); });
}

// Unlike a check the person asked for, a feed error or an empty result goes to the delegate alone;
// the driver is called only when there is an item to show.
void SimulatedUpdateEngine::scheduledCheck()
{
    ++m_cycle;
    next([this] {
        m_delegate.feedAddress();
        if (m_script.feedError)
            return endCycle(CheckKind::scheduled, m_script.feedError);
        const std::optional<UpdateItem> found = m_delegate.bestValidUpdate(m_script.items);
        if (!found) {
            m_delegate.didNotFindUpdate();
            return endCycle(CheckKind::scheduled, noUpdate());
        }
        const UpdateItem item = *found;
        m_delegate.didFindValidUpdate(item);
        // An automatic download is played as already done, without progress, so the item is
        // offered as downloaded.
        if (m_script.automaticDownloads)
            m_script.downloaded = true;
        const UpdateUserDriver::State state { .userInitiated = false,
            .stage = m_script.downloaded ? UpdateUserDriver::State::Stage::downloaded
                                         : UpdateUserDriver::State::Stage::notDownloaded };
        m_driver.updateFound(item, state, [this, item](Choice choice) {
            if (choice == Choice::install)
                readyToInstall(item, CheckKind::scheduled);
            else
                endCycle(CheckKind::scheduled, std::nullopt);
        });
    });
}

void SimulatedUpdateEngine::applicationWillQuit()
{
    if (!m_script.downloaded)
        return;
    // No item is kept from the cycle, so the delegate chooses again; if it now offers none,
    // nothing is installed.
    const std::optional<UpdateItem> item = m_delegate.bestValidUpdate(m_script.items);
    if (!item)
        return;
    // A delegate that returns true runs the action when it likes, and it does nothing once the
    // engine is gone. On false the install runs below, before this method returns.
    const bool kept = m_delegate.installOnQuit(*item, [self = QPointer(this), item = *item] {
        if (self)
            self->installNow(item, CheckKind::scheduled);
    });
    if (!kept)
        installNow(*item, CheckKind::scheduled);
}

} // namespace Lumivane
