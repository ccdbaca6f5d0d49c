#pragma once

#include <QCoroTask>
#include <QDBusConnection>
#include <QDBusContext>
#include <QObject>
#include <QStringList>
#include <chrono>

namespace Lumivane {

// One running application per user, through a name on the session bus. The first process owns the
// name and hears from later ones: the URLs they were started with, or a plain reopen. A later process
// hands over what it was started with and should exit.
class SingleInstance final : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.lumivane.Lumivane")

public:
    static QString serviceName() { return QStringLiteral("org.lumivane.Lumivane"); }
    static QString objectPath() { return QStringLiteral("/org/lumivane/Lumivane"); }

    enum class Claim
    {
        // This process owns the name.
        first,
        // Another process owns it and took the URLs or the reopen.
        forwarded,
        // No session bus, or the name could not be had nor the owner reached: run alone.
        unavailable,
    };

    explicit SingleInstance(QDBusConnection sessionBus,
        std::chrono::milliseconds callTimeout = std::chrono::seconds(5), QObject* parent = nullptr);
    ~SingleInstance() override;

    // Claims the name; when another process has it, hands it the URLs, or a reopen when there are none.
    QCoro::Task<Claim> claim(QStringList urls);

public Q_SLOTS:
    // Called over the bus by a later process; only processes of the same user are heard.
    Q_SCRIPTABLE void Open(const QStringList& urls);
    Q_SCRIPTABLE void Reopen();

Q_SIGNALS:
    void urlsOpened(const QStringList& urls);
    void reopened();

private:
    bool fromSameUser();

    QDBusConnection m_bus;
    std::chrono::milliseconds m_timeout;
    bool m_registered = false;
};

} // namespace Lumivane
