#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <QVariant>
#include <memory>
#include <vector>

namespace Lumivane::Testing {

// A private D-Bus bus for one test, standing in for the system bus, with python3-dbusmock services on it.
// Nothing touches the machine's own buses. Everything started is stopped when the bus goes.
class PrivateBus
{
public:
    PrivateBus();
    ~PrivateBus();

    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;

    // Why private buses cannot be had on this machine (dbus-daemon or python3-dbusmock missing); empty
    // when they can. Tests skip only for this.
    static QString missingTools();

    // Starts the bus daemon; false with a reason in error() when it did not come up.
    bool start();
    QString error() const { return m_error; }
    QString address() const { return m_address; }
    // Our own connection to the bus, for the code under test and for scripting the mocks.
    QDBusConnection connection() const;

    // Starts a dbusmock template ("logind", "iio-sensors-proxy"), with its parameters as JSON text, and
    // waits until its name is on the bus.
    bool startTemplate(
        const QString& templateName, const QString& busName, const QString& parametersJson = {});
    // Starts a bare mock object that owns busName, to be filled with addProperty()/addMethod().
    bool startMock(const QString& busName, const QString& path, const QString& interface);
    // Stops the mock that owns busName and waits until the name has left the bus.
    void stopMock(const QString& busName);

    // Calls a method of the org.freedesktop.DBus.Mock interface of one mock object; the reply (an error
    // reply when the call failed).
    QDBusMessage mockCall(const QString& busName, const QString& path, const QString& method,
        const QVariantList& arguments = {}) const;
    bool addProperty(const QString& busName, const QString& path, const QString& interface,
        const QString& name, const QVariant& value) const;
    // code is Python run for each call, as dbusmock's AddMethod takes it.
    bool addMethod(const QString& busName, const QString& path, const QString& interface, const QString& name,
        const QString& inSignature, const QString& outSignature, const QString& code = {}) const;
    // The arguments of every call of the method so far.
    std::vector<QVariantList> methodCalls(
        const QString& busName, const QString& path, const QString& method) const;

private:
    bool waitForName(const QString& busName, bool present);
    bool startMockProcess(const QStringList& arguments, const QString& busName);

    QTemporaryDir m_folder;
    std::unique_ptr<QProcess> m_daemon;
    std::vector<std::pair<QString, std::unique_ptr<QProcess>>> m_mocks;
    QString m_address;
    QString m_connectionName;
    QString m_error;
};

} // namespace Lumivane::Testing
