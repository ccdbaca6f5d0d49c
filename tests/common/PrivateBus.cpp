/*
 * Starts a dbus-daemon of its own in a temporary folder and runs python-dbusmock processes on it,
 * so tests can fake system services apart from the machine's real buses. start() comes first: it
 * obtains the bus address that the mocks get through their environment and opens the named
 * connection that the other calls use. Mocks are then started, shaped and questioned through
 * dbusmock's control interface. Waiting is done by blocking with time limits, and the start
 * methods leave the cause of a failure in m_error.
 */
#include "PrivateBus.h"

#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusVariant>
#include <QElapsedTimer>
#include <QFile>
#include <QStandardPaths>
#include <QThread>
#include <QUuid>

namespace Lumivane::Testing {

namespace {

// Debian's Python modules load with the system interpreter; the first python3 on PATH may lack them.
const QString systemPython = QStringLiteral("/usr/bin/python3");
// The interface on which dbusmock takes its control calls, apart from the interfaces being faked.
const QString mockInterface = QStringLiteral("org.freedesktop.DBus.Mock");
// Bounds for waiting on processes that start or stop; none of this is a timing measure.
constexpr int startWaitMilliseconds = 15000;

// start() fills %1 with the socket's path. The policy lets every user own any name and call any
// method, so a mock can claim a system service's name without a policy of its own.
const char busConfig[] = R"(<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>system</type>
  <listen>unix:path=%1</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow user="*"/>
    <allow own="*"/>
    <allow send_type="method_call"/>
    <allow send_destination="*"/>
    <allow receive_sender="*"/>
  </policy>
</busconfig>
)";

// Asks politely first and kills after 5 seconds, so one stubborn process can hold up the caller
// for about 10 seconds. A process that has already ended costs nothing, so a second call does no
// harm.
void stopProcess(QProcess& process)
{
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    if (!process.waitForFinished(5000)) {
        process.kill();
        process.waitForFinished(5000);
    }
}

} // namespace

PrivateBus::PrivateBus() = default;

// Clients go before the bus: first this connection, then the mocks, and the daemon last, so that
// none of them loses its bus while still running.
PrivateBus::~PrivateBus()
{
    if (!m_connectionName.isEmpty())
        QDBusConnection::disconnectFromBus(m_connectionName);
    for (auto& [name, process] : m_mocks)
        stopProcess(*process);
    if (m_daemon)
        stopProcess(*m_daemon);
}

// An empty string means that all is there; otherwise it says what is absent, for use as a skip
// message.
QString PrivateBus::missingTools()
{
    // Worked out once per test process, because the probe starts a Python interpreter.
    static const QString missing = [] {
        if (QStandardPaths::findExecutable(QStringLiteral("dbus-daemon")).isEmpty())
            return QStringLiteral("dbus-daemon is not installed");
        QProcess probe;
        // Importing the module with the same interpreter that will run the mocks shows that it can
        // really be loaded. A missing interpreter ends up in the same message.
        probe.start(systemPython, { QStringLiteral("-c"), QStringLiteral("import dbusmock") });
        if (!probe.waitForFinished(startWaitMilliseconds) || probe.exitStatus() != QProcess::NormalExit
            || probe.exitCode() != 0)
            return QStringLiteral("python3-dbusmock is not installed");
        return QString();
    }();
    return missing;
}

bool PrivateBus::start()
{
    if (!m_folder.isValid()) {
        m_error = QStringLiteral("no temporary folder");
        return false;
    }
    const QString configPath = m_folder.filePath(QStringLiteral("bus.conf"));
    QFile config(configPath);
    if (!config.open(QIODevice::WriteOnly)
        || config.write(QString::fromLatin1(busConfig).arg(m_folder.filePath(QStringLiteral("bus"))).toUtf8())
            < 0) {
        m_error = QStringLiteral("cannot write the bus configuration");
        return false;
    }
    // Closing flushes the file, which the daemon reads as soon as it starts.
    config.close();

    m_daemon = std::make_unique<QProcess>();
    // Keeps the daemon's error output apart from the line with the address, so it can be quoted in
    // m_error if that line does not come.
    m_daemon->setProcessChannelMode(QProcess::SeparateChannels);
    // With --nofork the daemon stays the direct child of this QProcess, which is what lets the
    // destructor stop it.
    m_daemon->start(QStringLiteral("dbus-daemon"),
        { QStringLiteral("--config-file=") + configPath, QStringLiteral("--print-address"),
            QStringLiteral("--nofork"), QStringLiteral("--nopidfile") });
    if (!m_daemon->waitForStarted(startWaitMilliseconds)) {
        m_error = QStringLiteral("dbus-daemon did not start");
        return false;
    }
    QElapsedTimer waited;
    waited.start();
    // Waits for a whole line, as the address could arrive in pieces. A quiet half second only
    // means another round, while a daemon that has exited ends the wait early.
    while (!m_daemon->canReadLine() && waited.elapsed() < startWaitMilliseconds) {
        if (!m_daemon->waitForReadyRead(500) && m_daemon->state() == QProcess::NotRunning)
            break;
    }
    m_address = QString::fromUtf8(m_daemon->readLine()).trimmed();
    if (m_address.isEmpty()) {
        m_error = QStringLiteral("dbus-daemon gave no address: ")
            + QString::fromUtf8(m_daemon->readAllStandardError());
        return false;
    }

    // Qt keeps connections by name for the whole process, so a fresh UUID keeps two PrivateBus
    // objects from sharing one.
    m_connectionName = QStringLiteral("lumivane-test-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    if (!QDBusConnection::connectToBus(m_address, m_connectionName).isConnected()) {
        m_error = QStringLiteral("cannot connect to the private bus");
        return false;
    }
    return true;
}

// Looks the connection up by name, so it is of use only after start() has succeeded.
QDBusConnection PrivateBus::connection() const
{
    return QDBusConnection(m_connectionName);
}

// Asks the bus every 20 ms whether the name has an owner, until the answer equals present or 15
// seconds have passed. It needs the connection from start(), since an unconnected one has no
// interface to ask. No event loop runs meanwhile.
bool PrivateBus::waitForName(const QString& busName, bool present)
{
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < startWaitMilliseconds) {
        if (connection().interface()->isServiceRegistered(busName).value() == present)
            return true;
        QThread::msleep(20);
    }
    return false;
}

bool PrivateBus::startMockProcess(const QStringList& arguments, const QString& busName)
{
    auto process = std::make_unique<QProcess>();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Both variables point at the private bus, so a mock lands there whether it picks the system
    // or the session bus.
    environment.insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"), m_address);
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_address);
    process->setProcessEnvironment(environment);
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // Output nobody reads is thrown away, while errors are forwarded to the test's own output.
    process->setStandardOutputFile(QProcess::nullDevice());
    process->start(
        systemPython, QStringList { QStringLiteral("-m"), QStringLiteral("dbusmock") } + arguments);
    QProcess* started = process.get();
    // Ownership is handed over before the waits, so a mock that fails to come up is still stopped
    // by the destructor. The plain pointer stays good because only the unique_ptr moves, not the
    // process.
    m_mocks.emplace_back(busName, std::move(process));
    // A running process is not enough: the mock can be called only once it owns its name on the
    // bus.
    if (!started->waitForStarted(startWaitMilliseconds) || !waitForName(busName, true)) {
        m_error = QStringLiteral("the mock for %1 did not come up").arg(busName);
        return false;
    }
    return true;
}

// busName is not passed to the process; it only says which name to wait for, so it must be the one
// the template claims.
bool PrivateBus::startTemplate(
    const QString& templateName, const QString& busName, const QString& parametersJson)
{
    QStringList arguments { QStringLiteral("--template"), templateName };
    if (!parametersJson.isEmpty())
        arguments << QStringLiteral("--parameters") << parametersJson;
    return startMockProcess(arguments, busName);
}

bool PrivateBus::startMock(const QString& busName, const QString& path, const QString& interface)
{
    return startMockProcess({ QStringLiteral("--system"), busName, path, interface }, busName);
}

// Stops every mock started under the name and waits until the bus has let go of it, so that a test
// can go on to check for the service's absence. The ended process stays in the list, where the
// destructor passes over it.
void PrivateBus::stopMock(const QString& busName)
{
    for (auto& [name, process] : m_mocks) {
        if (name == busName)
            stopProcess(*process);
    }
    waitForName(busName, false);
}

// Blocks for up to 15 seconds without running the event loop. Failure comes back as an error
// message, not as an exception, so callers look at the message's type.
QDBusMessage PrivateBus::mockCall(
    const QString& busName, const QString& path, const QString& method, const QVariantList& arguments) const
{
    QDBusMessage call = QDBusMessage::createMethodCall(busName, path, mockInterface, method);
    call.setArguments(arguments);
    return connection().call(call, QDBus::Block, startWaitMilliseconds);
}

bool PrivateBus::addProperty(const QString& busName, const QString& path, const QString& interface,
    const QString& name, const QVariant& value) const
{
    // The value is wrapped because the mock expects a D-Bus variant there; a bare true would go
    // out as a boolean and not match the method's signature.
    return mockCall(busName, path, QStringLiteral("AddProperty"),
               { interface, name, QVariant::fromValue(QDBusVariant(value)) })
               .type()
        == QDBusMessage::ReplyMessage;
}

// The code is Python, run inside the mock at each call of the method; the signatures are D-Bus
// type strings such as "s" or "a{sv}".
bool PrivateBus::addMethod(const QString& busName, const QString& path, const QString& interface,
    const QString& name, const QString& inSignature, const QString& outSignature, const QString& code) const
{
    return mockCall(busName, path, QStringLiteral("AddMethod"),
               { interface, name, inSignature, outSignature, code })
               .type()
        == QDBusMessage::ReplyMessage;
}

// An empty result stands both for a method not called and for a failed query.
std::vector<QVariantList> PrivateBus::methodCalls(
    const QString& busName, const QString& path, const QString& method) const
{
    const QDBusMessage reply = mockCall(busName, path, QStringLiteral("GetMethodCalls"), { method });
    std::vector<QVariantList> calls;
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return calls;
    // a(tav): a time stamp and the arguments of each call.
    const QDBusArgument list = reply.arguments().constFirst().value<QDBusArgument>();
    // Reading moves a cursor through the reply, so the begin and end calls must mirror its nesting
    // exactly. The argument is const so that the reading overloads are chosen, not the writing
    // ones.
    list.beginArray();
    while (!list.atEnd()) {
        quint64 timestamp = 0;
        QVariantList arguments;
        list.beginStructure();
        // The time stamp is not returned, but it has to be read to reach the arguments behind it.
        list >> timestamp;
        list.beginArray();
        while (!list.atEnd()) {
            QDBusVariant argument;
            list >> argument;
            // Takes off the variant wrapper, so tests compare plain values. A call without
            // arguments still adds an empty list, which keeps the number of calls right.
            arguments << argument.variant();
        }
        list.endArray();
        list.endStructure();
        calls.push_back(arguments);
    }
    list.endArray();
    return calls;
}

} // namespace Lumivane::Testing
