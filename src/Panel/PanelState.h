#pragma once

#include <QObject>
#include <QUuid>
#include <optional>

namespace Lumivane {

// What the open panel remembers between redraws: the preset tapped in it, kept lit until the refresh
// started by the panel's showing has finished, and what it last saw of the keyboard grant.
class PanelState : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool keysGranted READ keysGranted NOTIFY keysGrantedChanged)

public:
    explicit PanelState(bool keysGranted, QObject* parent = nullptr);

    std::optional<QUuid> applied() const { return m_applied; }
    bool keysGranted() const { return m_keysGranted; }
    bool isShown() const { return m_shown; }

    // The panel came on screen: returns the number the refresh it starts reports back with.
    quint64 showing();
    // The panel left the screen: a refresh still under way no longer counts.
    void hiding();
    // The refresh started by a showing has returned; only the latest one of a panel still shown forgets
    // the tap.
    void refreshFinished(quint64 showing);

    void tapped(const QUuid& preset);

    // A fresh reading of the grant; announces it only when it has just arrived.
    void grantRead(bool granted);

Q_SIGNALS:
    void appliedChanged();
    void keysGrantedChanged();
    // The grant went from missing to given while the panel watched.
    void grantArrived();

private:
    std::optional<QUuid> m_applied;
    bool m_keysGranted;
    bool m_shown = false;
    quint64 m_showing = 0;
};

} // namespace Lumivane
