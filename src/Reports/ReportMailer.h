#pragma once

#include <QDBusConnection>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>

namespace Lumivane {

// Hands a saved report to the user's mail program and shows the file in the file manager, and tells
// when nothing took the mail or showed the file. Programs are started with argument lists, never
// through a shell. Main thread.
class ReportMailer
{
public:
    // Starts a program and does not wait for it; `failed` runs when it could not start or ended with a
    // failure.
    using Runner = std::function<void(
        const QString& program, const QStringList& arguments, std::function<void()> failed)>;

    // The session bus for the file manager, and how programs are started.
    ReportMailer(QDBusConnection bus, Runner run);

    // A new mail to `to` (none when empty) with the file attached (xdg-email), else a mail link; then
    // shows the file. `notTaken` runs when neither the mail program nor the link's handler took it.
    void compose(const QString& to, const QString& subject, const QString& file,
        std::function<void()> notTaken = {}) const;
    // Shows the file selected in the file manager (FileManager1), else opens its folder; `nothingShowed`
    // runs when neither did.
    void reveal(const QString& file, std::function<void()> nothingShowed = {}) const;

    // The mail link used when no mail program takes the file: address, subject and a body naming it.
    static QUrl mailLink(const QString& to, const QString& subject, const QString& file);
    // Starts programs detached from this process, watching how they end.
    static Runner detached();

private:
    QDBusConnection m_bus;
    Runner m_run;
};

} // namespace Lumivane
