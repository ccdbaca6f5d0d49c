#pragma once

#include <QObject>
#include <QString>
#include <functional>

namespace Lumivane {

// The report that has not been handed off yet: the text that outlives each report window (it is kept
// in memory only), and the sends still under way, also those of closed windows. Main thread.
class ReportDraft final : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    QString text() const { return m_text; }
    void setText(const QString& text);

    void sendStarted();
    void sendEnded();
    int sendsUnderWay() const { return m_sends; }

    // Text that would be lost if the process ended now, or a send that has not landed.
    bool holdsUnsentWork() const;

Q_SIGNALS:
    void holdsUnsentWorkChanged(bool holds);

private:
    void update(const std::function<void()>& change);

    QString m_text;
    int m_sends = 0;
};

} // namespace Lumivane
