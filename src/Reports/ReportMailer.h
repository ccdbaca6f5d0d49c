#pragma once

#include <QCoroTask>
#include <QDBusConnection>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>

namespace Lumivane {

// Hands a saved report to the user's mail program and shows the file in the file manager. Programs are
// started with argument lists, never through a shell. Main thread.
class ReportMailer
{
public:
    // Starts a program and does not wait for it; whether it started.
    using Runner = std::function<bool(const QString& program, const QStringList& arguments)>;

    // The session bus for the file manager, and how programs are started.
    ReportMailer(QDBusConnection bus, Runner run);

    // A new mail to `to` (none when empty) with the file attached (xdg-email), else a mail link; then
    // shows the file.
    void compose(const QString& to, const QString& subject, const QString& file) const;
    // Shows the file selected in the file manager (FileManager1), else opens its folder. Returns when
    // the file manager has answered.
    QCoro::Task<> reveal(const QString& file) const;

    // The mail link used when no mail program takes the file: address, subject and a body naming it.
    static QUrl mailLink(const QString& to, const QString& subject, const QString& file);
    // Starts programs detached from this process.
    static Runner detached();

private:
    QDBusConnection m_bus;
    Runner m_run;
};

} // namespace Lumivane
