/*
 * Stands in for the user and for the application in engine tests and records what the engine tells
 * them. The driver and the delegate append to one log owned by the test, so calls to both come out
 * in a single order that can be compared as a list. Questions the engine asks are answered at once
 * from fields the test sets, or the reply is kept for the test to call later. Amounts that vary
 * from run to run, such as received bytes and extraction steps, go into fields instead of the log.
 */
#pragma once

#include "Updates/Engine/UpdateEngineDelegate.h"
#include "Updates/Engine/UpdateUserDriver.h"
#include "Updates/Engine/VersionComparison.h"
#include "Updates/Printers.h"

#include <QStringList>
#include <functional>
#include <optional>
#include <ostream>
#include <vector>

namespace Lumivane::Testing {

// Gives the number of an error, or ok for none, so a cycle's end reads as "finished probe 1001" or
// "finished probe ok".
inline QString code(const std::optional<UpdateError>& error)
{
    return error ? QString::number(error->code) : QStringLiteral("ok");
}

inline QString kindName(UpdateEngineDelegate::CheckKind kind)
{
    // There is no default, so a compiler can warn when a kind is added without a name; the empty
    // string is for a value outside the enum.
    switch (kind) {
    case UpdateEngineDelegate::CheckKind::userInitiated:
        return QStringLiteral("user");
    case UpdateEngineDelegate::CheckKind::scheduled:
        return QStringLiteral("scheduled");
    case UpdateEngineDelegate::CheckKind::probe:
        return QStringLiteral("probe");
    }
    return {};
}

// A user driver that writes what it is told into a shared log, answers as the test sets it, and keeps
// the actions it does not answer.
class RecordingDriver : public UpdateUserDriver
{
public:
    // Keeps a reference, so the log must outlive the driver.
    explicit RecordingDriver(QStringList& log)
        : m_log(log)
    { }

    using Answer = std::optional<Choice>;
    // With a value, the reply is called before the driver's method returns. After reset() the
    // question stays open and its reply goes into the held field below.
    Answer foundAnswer = Choice::install;
    Answer readyAnswer = Choice::install;
    bool permitsChecks = true;
    // Called with the cancel action as a download starts.
    std::function<void(const std::function<void()>&)> onDownloadStarted;

    // Nothing here clears a held reply. A test that waits for a second question must empty the
    // field first, or the old reply ends the wait at once.
    std::function<void(Choice)> heldFound;
    std::function<void(Choice)> heldReady;
    qint64 expected = 0;
    qint64 received = 0;
    std::vector<double> extraction;
    QByteArray notes;
    // Set by updaterError alone; an update not found or notes that failed leave it as it was.
    std::optional<UpdateError> lastError;

    void permissionRequest(std::function<void(bool, bool)> reply) override
    {
        m_log << QStringLiteral("permission");
        reply(permitsChecks, false);
    }
    void userInitiatedCheck(std::function<void()>) override { m_log << QStringLiteral("check"); }
    void updateFound(const UpdateItem& item, State state, std::function<void(Choice)> reply) override
    {
        // Indexed by the number of the stage, so the names must stay in the enum's order and a new
        // stage needs a name here.
        static const char* stages[] = { "notDownloaded", "downloaded", "installing" };
        m_log << QStringLiteral("found %1 %2 %3")
                     .arg(item.version,
                         state.userInitiated ? QStringLiteral("user") : QStringLiteral("background"),
                         QLatin1String(stages[int(state.stage)]));
        // Comes after the log entry because the reply may carry the engine on at once, and its
        // next calls must be logged after this one.
        answer(foundAnswer, std::move(reply), heldFound);
    }
    void releaseNotesDownloaded(const QByteArray& data) override
    {
        m_log << QStringLiteral("notes");
        notes = data;
    }
    void releaseNotesFailed(const UpdateError& error) override
    {
        m_log << QStringLiteral("notes failed ") + code(error);
    }
    void updateNotFound(const UpdateError& error, std::function<void()> acknowledge) override
    {
        m_log << QStringLiteral("not found ") + code(error);
        acknowledge();
    }
    void updaterError(const UpdateError& error, std::function<void()> acknowledge) override
    {
        m_log << QStringLiteral("error ") + code(error);
        // Stored before the acknowledgement, which may let the engine go on to further calls.
        lastError = error;
        acknowledge();
    }
    void downloadStarted(std::function<void()> cancel) override
    {
        m_log << QStringLiteral("download");
        // Each download counts from zero, since dataReceived only adds.
        received = 0;
        // The test may cancel inside this call, before the engine has returned from announcing the
        // download.
        if (onDownloadStarted)
            onDownloadStarted(cancel);
    }
    void expectedContentLength(qint64 bytes) override { expected = bytes; }
    void dataReceived(qint64 bytes) override { received += bytes; }
    void extractionStarted() override
    {
        m_log << QStringLiteral("extraction");
        // A new extraction starts its fractions afresh, so the list can be checked for going up
        // steadily.
        extraction.clear();
    }
    void extractionProgress(double fraction) override { extraction.push_back(fraction); }
    void readyToInstallAndRelaunch(std::function<void(Choice)> reply) override
    {
        m_log << QStringLiteral("ready");
        answer(readyAnswer, std::move(reply), heldReady);
    }
    void installing(bool, std::function<void()>) override { m_log << QStringLiteral("installing"); }
    void installedAndRelaunched(bool relaunched, std::function<void()> acknowledge) override
    {
        m_log << QStringLiteral("installed %1")
                     .arg(relaunched ? QStringLiteral("relaunched") : QStringLiteral("quietly"));
        acknowledge();
    }
    void showUpdateInFocus() override { m_log << QStringLiteral("focus"); }
    void dismissUpdateInstallation() override { m_log << QStringLiteral("dismiss"); }

private:
    static void answer(
        const Answer& given, std::function<void(Choice)> reply, std::function<void(Choice)>& held)
    {
        // Replies now if an answer is set; otherwise the reply is moved to the test, which then
        // decides when or whether to call it.
        if (given)
            reply(*given);
        else
            held = std::move(reply);
    }

    QStringList& m_log;
};

// A delegate that offers the newest item newer than the running build, as the application does, and
// writes what it hears into the shared log.
class RecordingDelegate : public UpdateEngineDelegate
{
public:
    RecordingDelegate(QStringList& log, QString build)
        : m_log(log)
        , m_build(std::move(build))
    { }

    // Unset means no test feed. An empty string is a set value and a different case, which the
    // engine tests rely on.
    std::optional<QString> testFeed;
    bool keepsInstallOnQuit = true;
    // Filled only when keepsInstallOnQuit is true, so a declined install leaves nothing here to
    // run.
    std::function<void()> heldInstall;
    int cyclesFinished = 0;

    std::optional<QString> feedAddress() override { return testFeed; }
    std::optional<UpdateItem> bestValidUpdate(const QList<UpdateItem>& items) override
    {
        // Each item is compared with the best so far, or with the running build while there is
        // none. For build 100 and items 101, 103 and 102, it takes 101, then 103, and passes over
        // 102; with nothing newer the result stays empty.
        std::optional<UpdateItem> best;
        for (const UpdateItem& item : items) {
            if (VersionComparison::isNewer(item.version, best ? best->version : m_build))
                best = item;
        }
        return best;
    }
    void didFindValidUpdate(const UpdateItem& item) override
    {
        m_log << QStringLiteral("did find ") + item.version;
    }
    void didNotFindUpdate() override { m_log << QStringLiteral("did not find"); }
    void willInstallUpdate(const UpdateItem& item) override
    {
        m_log << QStringLiteral("will install ") + item.version;
    }
    bool installOnQuit(const UpdateItem& item, std::function<void()> installNow) override
    {
        m_log << QStringLiteral("install on quit ") + item.version;
        if (keepsInstallOnQuit)
            heldInstall = std::move(installNow);
        return keepsInstallOnQuit;
    }
    void didFinishCycle(CheckKind kind, std::optional<UpdateError> error) override
    {
        // Logged before the count goes up, so a test that waits for the count finds the entry in
        // the log.
        m_log << QStringLiteral("finished %1 %2").arg(kindName(kind), code(error));
        ++cyclesFinished;
    }
    void willRelaunch() override { m_log << QStringLiteral("will relaunch"); }

private:
    QStringList& m_log;
    QString m_build;
};

} // namespace Lumivane::Testing
