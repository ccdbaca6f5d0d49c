/*
 * Decides whether the account's owner can be asked to prove who they are, asks through the
 * platform check, and turns its outcome into a result the log's lock can act on. The two reason
 * methods answer beforehand without prompting, while authenticate() looks up the action for a
 * reason, awaits the prompt and picks the matching explanation. The static texts serve both paths.
 */
#include "OwnerAuthenticator.h"

#include "Platform/OwnerCheck.h"

#include <QFileInfo>

namespace Lumivane {

QString OwnerAuthenticator::noPassword()
{
    return QStringLiteral("This account has no login password, so it cannot ask who you are. Set one in "
                          "your desktop's settings, Users, to lock the Activity Log.");
}

QString OwnerAuthenticator::runsAsRoot()
{
    return QStringLiteral("This app runs as root, so it cannot ask who you are. Run it from your own "
                          "account to unlock the Activity Log.");
}

QString OwnerAuthenticator::actionsMissing(const QString& file)
{
    return actionsMissing(RootInstall::sourceOf(file));
}

QString OwnerAuthenticator::actionsMissing(const RootInstall::Source& file)
{
    const RootInstall::Staging staging
        = RootInstall::stage({ { file, QFileInfo(file.path).fileName(), true } });
    const QString install = QStringLiteral("sudo install -m 0644 %1 /usr/share/polkit-1/actions/")
                                .arg(staging.from.constFirst());
    const QString missing
        = QStringLiteral("The Activity Log's polkit actions are not installed, so nothing can "
                         "ask who you are. To lock the log, install them in a terminal: ");
    // An empty show list means the file can be installed from where it is, so the single command
    // is enough.
    if (staging.show.isEmpty())
        return missing + install;
    // With show steps A and B and clean-up step C, the text ends "A; B; then, if that shows what
    // you mean to install: sudo install ...; C". Clean-up comes last because the install command
    // still reads the staged copy.
    return missing + staging.show.join(QStringLiteral("; "))
        + QStringLiteral("; then, if that shows what you mean to install: ")
        + (QStringList { install } + staging.cleanUp).join(QStringLiteral("; "));
}

QString OwnerAuthenticator::noAgent()
{
    return QStringLiteral("No password prompt runs in this session (a polkit authentication agent), so "
                          "nothing can ask who you are. Start your desktop's authentication agent to lock "
                          "the Activity Log.");
}

QString OwnerAuthenticator::noSystemBus()
{
    return QStringLiteral("This session has no system bus (D-Bus), so nothing can ask who you are. Start "
                          "Lumivane in a session with one to lock the Activity Log.");
}

QString OwnerAuthenticator::noAuthority()
{
    return QStringLiteral("polkit, which asks for your password, does not answer here, so nothing can ask "
                          "who you are. Install or start polkit to lock the Activity Log.");
}

// Only a reference to the check is kept, so it must outlive this object.
OwnerAuthenticator::OwnerAuthenticator(OwnerCheck& check, QHash<QString, QString> actions)
    : m_check(check)
    , m_actions(std::move(actions))
{ }

std::optional<QString> OwnerAuthenticator::unavailableReason()
{
    // Root is tested first, so a root account without a password gets the root text.
    if (m_check.runsAsSuperuser())
        return runsAsRoot();
    if (m_check.ownerHasNoPassword())
        return noPassword();
    return std::nullopt;
}

std::optional<QString> OwnerAuthenticator::refusalReason()
{
    // A missing password is left out here: it makes the check unavailable but is no ground for
    // refusal.
    if (m_check.runsAsSuperuser())
        return runsAsRoot();
    return std::nullopt;
}

QCoro::Task<DeviceAuthResult> OwnerAuthenticator::authenticate(QString reason)
{
    // An unmapped reason gives an empty string here and ends in the same failure as root, before
    // any prompt appears.
    const QString action = m_actions.value(reason);
    // The system lets root through without asking anyone, so a check would prove nothing.
    if (action.isEmpty() || m_check.runsAsSuperuser())
        co_return DeviceAuthResult::failed();
    // The coroutine suspends here and may use m_check again afterwards, so this object must stay
    // alive until the task finishes.
    switch (co_await m_check.confirm(action)) {
    case OwnerCheck::Outcome::confirmed:
        co_return DeviceAuthResult::success();
    case OwnerCheck::Outcome::dismissed:
        co_return DeviceAuthResult::cancelled();
    case OwnerCheck::Outcome::impossible:
        co_return DeviceAuthResult::unavailable(noPassword());
    // Nothing could be asked at all: the log shows, with the way to make the check work.
    case OwnerCheck::Outcome::actionMissing:
        co_return DeviceAuthResult::unavailable(actionsMissing(m_check.actionsFile()));
    case OwnerCheck::Outcome::noAgent:
        co_return DeviceAuthResult::unavailable(noAgent());
    case OwnerCheck::Outcome::noSystemBus:
        co_return DeviceAuthResult::unavailable(noSystemBus());
    case OwnerCheck::Outcome::noAuthority:
        co_return DeviceAuthResult::unavailable(noAuthority());
    // Shares the final return, which also catches a value outside the enumeration. With no default
    // case, the compiler can warn when a new outcome is left unhandled.
    case OwnerCheck::Outcome::failed:
        break;
    }
    co_return DeviceAuthResult::failed();
}

} // namespace Lumivane
