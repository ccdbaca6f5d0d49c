/*
 * Runs a pulseaudio process whose socket, home, state and cookie paths are all derived from one
 * temporary folder. start() writes the device script plus a socket line to server.pa, launches the
 * server on it and then tries the socket until a connection succeeds. address(), environment() and
 * cookie() are worked out from the folder alone, so they give the same values before start() and
 * after kill(). Clients run with that same environment and are held until the destructor, which
 * ends them before the server.
 */
#include "PrivatePulseServer.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QThread>
#include <csignal>
#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

QString serverProgram()
{
    return QStandardPaths::findExecutable(QStringLiteral("pulseaudio"));
}

// Whether a server listens at the path. Its socket file is there from the moment it is bound, a little
// before the server listens on it, and a client that comes in between is refused.
bool takesConnections(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    // The path must leave room for a closing zero byte, which the zero-initialised address
    // supplies. With Linux's 108-byte sun_path, 107 bytes fit and 108 are refused.
    if (name.size() >= qsizetype(sizeof(address.sun_path)))
        return false;
    std::memcpy(address.sun_path, name.constData(), std::size_t(name.size()));
    const int probe = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (probe < 0)
        return false;
    // The connection is only a probe and is closed at once, so the server sees a client that comes
    // and goes.
    const bool connected
        = ::connect(probe, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
    ::close(probe);
    return connected;
}

} // namespace

PrivatePulseServer::PrivatePulseServer(QString deviceScript)
    : m_deviceScript(std::move(deviceScript))
{ }

PrivatePulseServer::~PrivatePulseServer()
{
    for (auto& client : m_clients) {
        client->kill();
        client->waitForFinished(5000);
    }
    // Both calls do nothing when no server is held, so this also works after an explicit kill() or
    // without any start().
    resume();
    kill();
}

bool PrivatePulseServer::installed()
{
    return !serverProgram().isEmpty();
}

bool PrivatePulseServer::start()
{
    if (!m_folder.isValid() || !installed())
        return false;
    const QDir folder(m_folder.path());
    for (const char* sub : { "home", "runtime", "config", "state" })
        folder.mkpath(QLatin1String(sub));
    QFile script(folder.filePath(QStringLiteral("server.pa")));
    if (!script.open(QIODevice::WriteOnly))
        return false;
    // The socket line begins with a newline so that it stands on its own even when the device
    // script does not end in one. Its file name "native" must match the one in address() and in
    // the probe below.
    script.write(m_deviceScript.toUtf8());
    script.write(QStringLiteral("\nload-module module-native-protocol-unix socket=%1 auth-anonymous=1\n")
                     .arg(folder.filePath(QStringLiteral("native")))
                     .toUtf8());
    // Closing flushes the buffered text, so the server finds the whole script when it reads the
    // file.
    script.close();

    m_server = std::make_unique<QProcess>();
    m_server->setProcessEnvironment(environment());
    m_server->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_server->setStandardOutputFile(QProcess::nullDevice());
    // As root the server warns and runs on; -n loads nothing but the script.
    m_server->start(serverProgram(),
        { QStringLiteral("--daemonize=no"), QStringLiteral("--exit-idle-time=-1"), QStringLiteral("-n"),
            QStringLiteral("--use-pid-file=no"), QStringLiteral("--log-level=error"), QStringLiteral("-F"),
            script.fileName() });
    // This covers only the launch of the process; the loop below waits for the socket.
    if (!m_server->waitForStarted(10000))
        return false;
    const QDeadlineTimer deadline(20000);
    while (!deadline.hasExpired()) {
        if (takesConnections(folder.filePath(QStringLiteral("native"))))
            return true;
        if (m_server->state() != QProcess::Running)
            return false;
        QThread::msleep(20);
    }
    // After a timeout the process stays in m_server, where kill() or the destructor ends it.
    return false;
}

void PrivatePulseServer::kill()
{
    if (!m_server)
        return;
    // This is SIGKILL on Unix, which ends a server frozen by pause() too.
    m_server->kill();
    m_server->waitForFinished(5000);
    m_server.reset();
}

void PrivatePulseServer::pause()
{
    // processId() is 0 when the process is not running, and ::kill() with 0 would signal the
    // test's own process group.
    if (m_server && m_server->processId() > 0)
        ::kill(pid_t(m_server->processId()), SIGSTOP);
}

void PrivatePulseServer::resume()
{
    if (m_server && m_server->processId() > 0)
        ::kill(pid_t(m_server->processId()), SIGCONT);
}

QString PrivatePulseServer::address() const
{
    return QStringLiteral("unix:") + QDir(m_folder.path()).filePath(QStringLiteral("native"));
}

QProcessEnvironment PrivatePulseServer::environment() const
{
    const QDir folder(m_folder.path());
    // Starts empty instead of copying the test's environment, so only the variables set here are
    // passed on. PATH alone is taken over, with a fallback when it is unset.
    QProcessEnvironment environment;
    environment.insert(QStringLiteral("PATH"), qEnvironmentVariable("PATH", QStringLiteral("/usr/bin:/bin")));
    environment.insert(QStringLiteral("HOME"), folder.filePath(QStringLiteral("home")));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), folder.filePath(QStringLiteral("runtime")));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), folder.filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("XDG_STATE_HOME"), folder.filePath(QStringLiteral("state")));
    environment.insert(QStringLiteral("PULSE_RUNTIME_PATH"), folder.filePath(QStringLiteral("runtime")));
    environment.insert(QStringLiteral("PULSE_STATE_PATH"), folder.filePath(QStringLiteral("state")));
    environment.insert(QStringLiteral("PULSE_SERVER"), address());
    environment.insert(QStringLiteral("PULSE_COOKIE"), cookie());
    return environment;
}

QString PrivatePulseServer::cookie() const
{
    return QDir(m_folder.path()).filePath(QStringLiteral("cookie"));
}

QProcess* PrivatePulseServer::startClient(const QString& program, const QStringList& arguments)
{
    auto client = std::make_unique<QProcess>();
    client->setProcessEnvironment(environment());
    client->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    client->setStandardOutputFile(QProcess::nullDevice());
    client->start(program, arguments);
    if (!client->waitForStarted(10000))
        return nullptr;
    // The vector holds owning pointers, so the returned raw pointer stays valid when later clients
    // make the vector grow. The caller must not delete it.
    m_clients.push_back(std::move(client));
    return m_clients.back().get();
}
