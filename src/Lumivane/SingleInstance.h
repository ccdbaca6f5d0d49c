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
        // No session bus, or the name could not be had nor the bus asked: run alone.
        unavailable,
        // Another process owns the name but did not answer: it runs, so this one must not.
        notAnswering,
        // Another process owns the name and turned the URLs down as too many or too long.
        refused,
    };

    // What Open takes in one call; more, or a longer URL, is turned down whole.
    static constexpr qsizetype maximumURLs = 16;
    static constexpr qsizetype maximumURLLength = 2048;

    explicit SingleInstance(QDBusConnection sessionBus,
        std::chrono::milliseconds callTimeout = std::chrono::seconds(5), QObject* parent = nullptr);
    ~SingleInstance() override;

    // Claims the name; when another process has it, hands it the URLs, or a reopen when there are none.
    // An owner that leaves before it answers frees the name, which is then claimed again.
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
