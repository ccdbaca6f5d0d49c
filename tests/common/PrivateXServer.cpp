#include "PrivateXServer.h"

#include <QStandardPaths>

namespace Lumivane {

namespace {

const QString program = QStringLiteral("Xvfb");
// Start-up takes well under a second; this only bounds a server that never comes up.
constexpr int startWaitMilliseconds = 30000;
constexpr int stopWaitMilliseconds = 5000;

} // namespace

bool PrivateXServer::isInstalled()
{
    return !QStandardPaths::findExecutable(program).isEmpty();
}

PrivateXServer::PrivateXServer(QSize screen)
{
    // -displayfd makes the server choose a free display number and write it to the given descriptor
    // (here its standard output) once it accepts connections.
    // -noreset keeps the server up as it is when its last client leaves. Otherwise it resets then and
    // closes every connection that came in meanwhile, so a test that connects just after the one before
    // it disconnected could lose its connection at once. On a desktop the session's own clients keep
    // the server from resetting.
    m_process.start(program,
        { QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"), QStringLiteral("0"),
            QStringLiteral("%1x%2x24").arg(screen.width()).arg(screen.height()), QStringLiteral("-nolisten"),
            QStringLiteral("tcp"), QStringLiteral("-noreset") });
    if (!m_process.waitForStarted(startWaitMilliseconds)) {
        m_error = m_process.errorString();
        return;
    }
    QByteArray number;
    while (!number.contains('\n')) {
        if (!m_process.waitForReadyRead(startWaitMilliseconds)) {
            m_error = QStringLiteral("Xvfb gave no display number: ")
                + QString::fromLocal8Bit(m_process.readAllStandardError());
            return;
        }
        number += m_process.readAllStandardOutput();
    }
    bool ok = false;
    number.trimmed().toUInt(&ok);
    if (!ok) {
        m_error = QStringLiteral("Xvfb gave no display number: ") + QString::fromLocal8Bit(number);
        return;
    }
    m_displayName = ':' + number.trimmed();
}

PrivateXServer::~PrivateXServer()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.terminate();
    if (!m_process.waitForFinished(stopWaitMilliseconds)) {
        m_process.kill();
        m_process.waitForFinished(stopWaitMilliseconds);
    }
}

} // namespace Lumivane
