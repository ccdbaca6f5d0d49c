#pragma once

#include <QByteArray>
#include <QProcess>
#include <QSize>
#include <QString>

namespace Lumivane {

// A private Xvfb for tests that need a real X server: it picks a free display number itself, listens
// only on its own local socket, asks no authorisation, stays up between one client and the next and
// is stopped when this object goes.
class PrivateXServer
{
public:
    explicit PrivateXServer(QSize screen = QSize(1024, 768));
    ~PrivateXServer();

    PrivateXServer(const PrivateXServer&) = delete;
    PrivateXServer& operator=(const PrivateXServer&) = delete;

    // Xvfb is on PATH.
    static bool isInstalled();

    bool isRunning() const { return !m_displayName.isEmpty(); }
    // The display to connect to (":N"); empty when the server did not start.
    QByteArray displayName() const { return m_displayName; }
    // The server's process id, for tests that stop it; 0 when it did not start.
    qint64 processId() const { return m_process.processId(); }
    // What went wrong when the server did not start.
    QString errorString() const { return m_error; }

private:
    QProcess m_process;
    QByteArray m_displayName;
    QString m_error;
};

} // namespace Lumivane
