#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <memory>
#include <vector>

// A PulseAudio server of the test's own, in a private folder, with the devices its script loads. It
// needs no system or user instance and stops with the object.
class PrivatePulseServer
{
public:
    // Script lines that load devices (module-null-sink, module-null-source ...); the server adds its
    // socket in the private folder.
    explicit PrivatePulseServer(QString deviceScript);
    ~PrivatePulseServer();

    // Whether the server program is installed at all; tests skip when it is not.
    static bool installed();

    // Starts the server and waits, boundedly, until it takes connections.
    bool start();
    void kill();
    // Freezes and thaws the server, so that it keeps connections but answers nothing.
    void pause();
    void resume();

    // The address a libpulse client takes ("unix:/.../native").
    QString address() const;
    // An environment in which pulse's own tools reach this server and nothing of the user's.
    QProcessEnvironment environment() const;
    // The key file clients use; libpulse makes one where it is told, else in the user's home.
    QString cookie() const;

    // Starts a pulse tool (pacat ...) against this server; the process ends with the object.
    QProcess* startClient(const QString& program, const QStringList& arguments);

private:
    QString m_deviceScript;
    QTemporaryDir m_folder;
    std::unique_ptr<QProcess> m_server;
    std::vector<std::unique_ptr<QProcess>> m_clients;
};
