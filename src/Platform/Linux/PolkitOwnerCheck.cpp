/*
 * Asks polkit to have the person at the machine authenticate for an action, and sorts the answer
 * into an OwnerCheck outcome. confirm() leads: it turns away root, a missing bus and accounts
 * without a password, then describes this process to polkit and waits for the prompt. When the
 * call fails, further checks tell a missing authority, an unknown action and a timeout apart.
 * Replies are checked for their exact D-Bus signature before they are read, and a shape that does
 * not fit never counts as confirmation.
 */
#include "PolkitOwnerCheck.h"

#include "DBusCall.h"
#include "EvdevInputAccess.h"

#include <QCoroDBusPendingCall>
#include <QDBusArgument>
#include <QDBusError>
#include <QDBusMetaType>
#include <QDBusPendingCall>
#include <QDBusVariant>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QMetaType>
#include <QUuid>
#include <unistd.h>

namespace Lumivane {

namespace {

const QString authorityService = QStringLiteral("org.freedesktop.PolicyKit1");
const QString authorityPath = QStringLiteral("/org/freedesktop/PolicyKit1/Authority");
const QString authorityInterface = QStringLiteral("org.freedesktop.PolicyKit1.Authority");
const QString accountsService = QStringLiteral("org.freedesktop.Accounts");
const QString accountsPath = QStringLiteral("/org/freedesktop/Accounts");
const QString accountsInterface = QStringLiteral("org.freedesktop.Accounts");
const QString userInterface = QStringLiteral("org.freedesktop.Accounts.User");
const QString propertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");

// CheckAuthorization's AllowUserInteraction flag: the agent may show its prompt.
constexpr quint32 allowUserInteraction = 1;
// AccountsService's PasswordMode for an account that has no password.
constexpr int passwordModeNone = 2;

// polkit's subject: a kind and its details, marshalled as (sa{sv}).
struct Subject
{
    QString kind;
    QVariantMap details;
};

// Writes the fields in the order in which the operator below reads them. Both must change
// together, and with them the signature that polkit is sent.
QDBusArgument& operator<<(QDBusArgument& argument, const Subject& subject)
{
    argument.beginStructure();
    argument << subject.kind << subject.details;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, Subject& subject)
{
    argument.beginStructure();
    argument >> subject.kind >> subject.details;
    argument.endStructure();
    return argument;
}

using Details = QMap<QString, QString>;

void registerTypes()
{
    // A static's initializer runs once, even when several threads arrive together, so each
    // constructor can call this. Without the registration QtDBus could not marshal a Subject or
    // Details held in a QVariant.
    static const bool registered = [] {
        qDBusRegisterMetaType<Subject>();
        qDBusRegisterMetaType<Details>();
        return true;
    }();
    Q_UNUSED(registered);
}

QDBusMessage findUserCall(uid_t account)
{
    QDBusMessage call = QDBusMessage::createMethodCall(
        accountsService, accountsPath, accountsInterface, QStringLiteral("FindUserById"));
    // The cast sets the D-Bus type: the method takes a signed 64-bit id, and uid_t would be sent
    // as another type.
    call << static_cast<qint64>(account);
    return call;
}

QDBusMessage passwordModeCall(const QString& userPath)
{
    QDBusMessage call = QDBusMessage::createMethodCall(
        accountsService, userPath, propertiesInterface, QStringLiteral("Get"));
    call << userInterface << QStringLiteral("PasswordMode");
    return call;
}

std::optional<QString> userPath(const QDBusMessage& reply)
{
    if (reply.type() != QDBusMessage::ReplyMessage || reply.signature() != QLatin1String("o"))
        return std::nullopt;
    return reply.arguments().constFirst().value<QDBusObjectPath>().path();
}

// An error or an unexpected type counts as "has a password", so a failed look-up leads on to the
// prompt instead of ending the check.
bool isNoPassword(const QDBusMessage& reply)
{
    if (reply.type() != QDBusMessage::ReplyMessage || reply.signature() != QLatin1String("v"))
        return false;
    const QVariant mode = reply.arguments().constFirst().value<QDBusVariant>().variant();
    return mode.metaType().id() == QMetaType::Int && mode.toInt() == passwordModeNone;
}

// Process ids are reused, so the start time goes along to pin the id to this very process. If it
// cannot be read there is no subject, and confirm() fails without asking. The casts matter,
// because each detail is marshalled with the type it has here.
std::optional<Subject> thisProcess(uid_t account)
{
    QFile stat(QStringLiteral("/proc/self/stat"));
    if (!stat.open(QIODevice::ReadOnly))
        return std::nullopt;
    const std::optional<quint64> started = PolkitOwnerCheck::startTime(stat.readAll());
    if (!started)
        return std::nullopt;
    return Subject { QStringLiteral("unix-process"),
        { { QStringLiteral("pid"), QVariant::fromValue(static_cast<quint32>(::getpid())) },
            { QStringLiteral("start-time"), QVariant::fromValue(*started) },
            { QStringLiteral("uid"), QVariant::fromValue(static_cast<qint32>(account)) } } };
}

// Sorts the authority's two flags and its details. Authorized without a challenge is the one way
// to a confirmation; both flags set, or neither without a dismissal, is a failure, as is an error
// reply.
OwnerCheck::Outcome outcome(const QDBusMessage& reply)
{
    if (reply.type() != QDBusMessage::ReplyMessage || reply.signature() != QLatin1String("(bba{ss})"))
        return OwnerCheck::Outcome::failed;
    bool authorized = false;
    bool challenge = false;
    Details details;
    const QDBusArgument result = reply.arguments().constFirst().value<QDBusArgument>();
    result.beginStructure();
    result >> authorized >> challenge >> details;
    result.endStructure();
    if (authorized && !challenge)
        return OwnerCheck::Outcome::confirmed;
    // A challenge alone means nobody could be asked: there is no authentication agent for the session.
    if (!authorized && challenge)
        return OwnerCheck::Outcome::noAgent;
    // polkit adds this detail when the user closed the prompt, which sets a refusal apart from a
    // failed authentication.
    if (!authorized && !details.value(QStringLiteral("polkit.dismissed")).isEmpty())
        return OwnerCheck::Outcome::dismissed;
    return OwnerCheck::Outcome::failed;
}

// Who could not be asked, when the bus says that nobody was: the bus itself went, or no authority owns
// its name and none could be started for it.
std::optional<OwnerCheck::Outcome> nobodyToAsk(const QDBusMessage& reply)
{
    // An ordinary reply, or an error not recognised below, gives no value, and the caller goes on
    // to examine the reply itself.
    if (reply.type() != QDBusMessage::ErrorMessage)
        return std::nullopt;
    const QDBusError error(reply);
    switch (error.type()) {
    case QDBusError::Disconnected:
        return OwnerCheck::Outcome::noSystemBus;
    case QDBusError::ServiceUnknown:
        return OwnerCheck::Outcome::noAuthority;
    default:
        break;
    }
    // The name went while asked, or the bus knew the service but could not start it.
    if (error.name() == QLatin1String("org.freedesktop.DBus.Error.NameHasNoOwner")
        || error.name().startsWith(QLatin1String("org.freedesktop.DBus.Error.Spawn.")))
        return OwnerCheck::Outcome::noAuthority;
    return std::nullopt;
}

// The ids of EnumerateActions' action descriptions; none when the reply is of another shape.
std::optional<QStringList> actionIds(const QDBusMessage& reply)
{
    if (reply.type() != QDBusMessage::ReplyMessage || reply.signature() != QLatin1String("a(ssssssuuua{ss})"))
        return std::nullopt;
    QStringList ids;
    const QDBusArgument list = reply.arguments().constFirst().value<QDBusArgument>();
    list.beginArray();
    while (!list.atEnd()) {
        QString id, description, message, vendor, vendorUrl, icon;
        quint32 any = 0, inactive = 0, active = 0;
        Details annotations;
        list.beginStructure();
        // Demarshalling is sequential, so all ten fields are read in order although only the id is
        // kept.
        list >> id >> description >> message >> vendor >> vendorUrl >> icon >> any >> inactive >> active
            >> annotations;
        list.endStructure();
        ids.append(id);
    }
    list.endArray();
    return ids;
}

} // namespace

// With effective id 0 and real id 1000 the account is 0; with any other effective id it is the
// real one. An account passed in replaces both.
PolkitOwnerCheck::PolkitOwnerCheck(QDBusConnection systemBus, std::chrono::milliseconds promptTimeout,
    std::chrono::milliseconds callTimeout, std::optional<uid_t> account)
    : m_bus(std::move(systemBus))
    , m_promptTimeout(promptTimeout)
    , m_callTimeout(callTimeout)
    // A program that gained root through its file's mode is root to polkit as well.
    , m_account(account.value_or(::geteuid() == 0 ? 0 : ::getuid()))
{
    registerTypes();
}

std::optional<quint64> PolkitOwnerCheck::startTime(const QByteArray& statLine)
{
    // The command name in parentheses may itself hold spaces and parentheses; the fields after the
    // last ")" start with field 3, so the start time is the 20th of them.
    const qsizetype nameEnd = statLine.lastIndexOf(')');
    if (nameEnd < 0)
        return std::nullopt;
    // For "7 (a) b) S 1 ..." the text after the last parenthesis is "S 1 ...", so index 0 is field
    // 3 and index 19 is field 22. Simplifying removes the leading space and the line end, which
    // would otherwise shift or spoil the fields. A line with fewer than 20 fields here gives no
    // value.
    const QList<QByteArray> fields = statLine.mid(nameEnd + 1).simplified().split(' ');
    constexpr qsizetype startTimeIndex = 22 - 3;
    if (fields.size() <= startTimeIndex)
        return std::nullopt;
    bool ok = false;
    const quint64 ticks = fields.at(startTimeIndex).toULongLong(&ok);
    if (!ok)
        return std::nullopt;
    return ticks;
}

// The direct counterpart of lookUpNoPassword(), for callers that are not coroutines. It returns
// false as well when the accounts service gives no usable answer, so false does not prove that
// there is a password.
bool PolkitOwnerCheck::ownerHasNoPassword()
{
    const std::optional<QDBusMessage> found
        = callDBus(m_bus, findUserCall(m_account), QStringLiteral("o"), m_callTimeout);
    if (!found)
        return false;
    const std::optional<QString> path = userPath(*found);
    if (!path)
        return false;
    const std::optional<QVariant> mode = dbusProperty(
        m_bus, accountsService, *path, userInterface, QStringLiteral("PasswordMode"), m_callTimeout);
    return mode && mode->metaType().id() == QMetaType::Int && mode->toInt() == passwordModeNone;
}

// Two calls in turn: the first finds the account's object path, the second reads PasswordMode
// there. Each has its own timeout, so the whole may take up to twice m_callTimeout.
QCoro::Task<bool> PolkitOwnerCheck::lookUpNoPassword()
{
    const int timeout = static_cast<int>(m_callTimeout.count());
    const std::optional<QString> path = userPath(co_await m_bus.asyncCall(findUserCall(m_account), timeout));
    if (!path)
        co_return false;
    co_return isNoPassword(co_await m_bus.asyncCall(passwordModeCall(*path), timeout));
}

// Has three results: true or false when the list of actions was read, and no value when it was
// not. The action is taken by value so that it stays alive in the coroutine while the reply is
// awaited.
QCoro::Task<std::optional<bool>> PolkitOwnerCheck::lookUpAction(QString action)
{
    QDBusMessage call = QDBusMessage::createMethodCall(
        authorityService, authorityPath, authorityInterface, QStringLiteral("EnumerateActions"));
    call << QString();
    const std::optional<QStringList> ids
        = actionIds(co_await m_bus.asyncCall(call, static_cast<int>(m_callTimeout.count())));
    if (!ids)
        co_return std::nullopt;
    co_return ids->contains(action);
}

// The first folder that holds the file wins, and links are resolved in the path returned. The
// fallback is only the place where an installation would put it; nothing checks that it exists.
QString PolkitOwnerCheck::actionsFile() const
{
    const QString name = QStringLiteral("org.lumivane.activity-log.policy");
    // It is installed beside the input rule.
    for (const QString& folder : EvdevInputAccess::ruleFolders()) {
        const QFileInfo file(QDir(folder).filePath(name));
        if (file.isFile())
            return file.canonicalFilePath();
    }
    return QStringLiteral(LUMIVANE_INSTALL_PREFIX "/share/lumivane/") + name;
}

bool PolkitOwnerCheck::runsAsSuperuser() const
{
    return m_account == 0;
}

// Members are read again after waits, so this object must live until the task has finished.
QCoro::Task<OwnerCheck::Outcome> PolkitOwnerCheck::confirm(QString action)
{
    // polkit would authorise at once, whoever sits at the machine.
    if (runsAsSuperuser())
        co_return Outcome::failed;
    if (!m_bus.isConnected())
        co_return Outcome::noSystemBus;
    // Someone with no password has nothing to prove themselves with, so this is settled before any
    // prompt appears.
    if (co_await lookUpNoPassword())
        co_return Outcome::impossible;
    const std::optional<Subject> subject = thisProcess(m_account);
    if (!subject)
        co_return Outcome::failed;

    // A fresh id for each check, so that a cancellation ends this prompt and not that of another
    // check.
    const QString cancellationID = QUuid::createUuid().toString(QUuid::WithoutBraces);
    QDBusMessage call = QDBusMessage::createMethodCall(
        authorityService, authorityPath, authorityInterface, QStringLiteral("CheckAuthorization"));
    // The order and types of the five arguments make up the method's signature, (sa{sv})sa{ss}us.
    call << QVariant::fromValue(*subject) << action << QVariant::fromValue(Details {})
         << QVariant::fromValue(allowUserInteraction) << cancellationID;
    // This call waits for a person to type, hence the prompt's own timeout in place of the one for
    // ordinary calls.
    const QDBusMessage reply = co_await m_bus.asyncCall(call, static_cast<int>(m_promptTimeout.count()));
    const QDBusError::ErrorType error = QDBusError(reply).type();
    // Comes first, since without a bus or an authority there is neither a prompt to cancel nor a
    // list of actions to ask for.
    if (const std::optional<Outcome> nobody = nobodyToAsk(reply))
        co_return *nobody;
    if (error == QDBusError::NoReply || error == QDBusError::Timeout) {
        // Nobody is left waiting for the answer: take the prompt off the screen if it is still up.
        QDBusMessage cancel = QDBusMessage::createMethodCall(
            authorityService, authorityPath, authorityInterface, QStringLiteral("CancelCheckAuthorization"));
        cancel << cancellationID;
        // Sent without waiting for an answer. The timed-out reply is still an error message, so
        // the last line then returns failed.
        m_bus.send(cancel);
    } else if (reply.type() == QDBusMessage::ErrorMessage) {
        // polkit refuses to check an action it does not know.
        if (co_await lookUpAction(action) == false)
            co_return Outcome::actionMissing;
    }
    co_return outcome(reply);
}

} // namespace Lumivane
