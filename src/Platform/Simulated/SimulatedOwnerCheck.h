#pragma once

#include "OwnerCheck.h"

#include <QObject>
#include <QStringList>
#include <deque>

namespace Lumivane {

// A scripted owner check. Queued outcomes answer the checks in order; with none queued, a check waits
// on its prompt until answer() is called. Records the action of every check.
class SimulatedOwnerCheck final : public QObject, public OwnerCheck
{
    Q_OBJECT

public:
    explicit SimulatedOwnerCheck(QObject* parent = nullptr);
    ~SimulatedOwnerCheck() override;

    bool ownerHasNoPassword() override { return m_noPassword; }
    bool runsAsSuperuser() const override { return m_superuser; }
    QCoro::Task<Outcome> confirm(QString action) override;
    QString actionsFile() const override
    {
        return QStringLiteral("/usr/share/lumivane/org.lumivane.activity-log.policy");
    }

    // With no password, every check ends as impossible without a prompt.
    void setNoPassword(bool noPassword) { m_noPassword = noPassword; }
    // As the superuser, every check is let through, as the system would.
    void setSuperuser(bool superuser) { m_superuser = superuser; }
    void queue(Outcome outcome) { m_queued.push_back(outcome); }
    // Answers the checks waiting on their prompt; they resume from the event loop, as after a reply.
    void answer(Outcome outcome) { Q_EMIT answered(outcome); }

    // Checks waiting on their prompt.
    int waiting() const { return m_waiting; }
    // The action of every check so far, in order.
    const QStringList& actions() const { return m_actions; }

Q_SIGNALS:
    void answered(OwnerCheck::Outcome outcome);

private:
    bool m_noPassword = false;
    bool m_superuser = false;
    std::deque<Outcome> m_queued;
    int m_waiting = 0;
    QStringList m_actions;
};

} // namespace Lumivane
