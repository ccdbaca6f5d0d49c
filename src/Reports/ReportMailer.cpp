/*
 * Opens a mail with a report file attached and shows that file on the desktop, each with a second
 * way when the first fails. compose() starts xdg-email; the failure callback tries a mailto link
 * through xdg-open, and failure there calls notTaken. reveal() asks the file manager first and
 * falls back to opening the folder. Programs go through the Runner given at construction.
 */
#include "ReportMailer.h"

#include "LumivaneCore/ExternalOpen.h"
#include "Panel/PanelSupportFolder.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QUrlQuery>

namespace Lumivane {

ReportMailer::ReportMailer(QDBusConnection bus, Runner run)
    : m_bus(std::move(bus))
    , m_run(std::move(run))
{ }

void ReportMailer::compose(
    const QString& to, const QString& subject, const QString& file, std::function<void()> notTaken) const
{
    QStringList arguments { QStringLiteral("--subject"), subject, QStringLiteral("--body"),
        QStringLiteral("What happened, and the app's log, are in the attached file."),
        QStringLiteral("--attach"), file };
    // Without an address the mail opens with no recipient, for the user to pick one.
    if (!to.isEmpty())
        arguments.append(to);
    const QUrl link = mailLink(to, subject, file);
    // The callback carries copies of the runner and the link, not this mailer, because it may run
    // after compose() has returned.
    m_run(QStringLiteral("xdg-email"), arguments, [run = m_run, link, notTaken = std::move(notTaken)] {
        if (!link.isValid()) {
            if (notTaken)
                notTaken();
            return;
        }
        run(QStringLiteral("xdg-open"), { link.toString(QUrl::FullyEncoded) }, [notTaken] {
            if (notTaken)
                notTaken();
        });
    });
    // Does not wait for the mail program, so the file is on view even if no mail opens.
    reveal(file);
}

void ReportMailer::reveal(const QString& file, std::function<void()> nothingShowed) const
{
    // Copies: the file manager may answer after this mailer has gone.
    PanelSupportFolder::reveal(
        file, QCoreApplication::instance(),
        [run = m_run, folder = QFileInfo(file).absolutePath(), nothingShowed = std::move(nothingShowed)](
            const QUrl&) {
            run(QStringLiteral("xdg-open"), { folder }, [nothingShowed] {
                if (nothingShowed)
                    nothingShowed();
            });
        },
        m_bus);
}

QUrl ReportMailer::mailLink(const QString& to, const QString& subject, const QString& file)
{
    QUrl link;
    link.setScheme(QStringLiteral("mailto"));
    link.setPath(to);
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("subject"), subject);
    query.addQueryItem(QStringLiteral("body"),
        QStringLiteral("Attached: ") + QFileInfo(file).fileName() + QStringLiteral(", from my Desktop."));
    // A link cannot carry the file, so the body names it: "/home/u/Desktop/r.txt" gives "Attached:
    // r.txt, from my Desktop."
    link.setQuery(query);
    return link;
}

ReportMailer::Runner ReportMailer::detached()
{
    return [](const QString& program, const QStringList& arguments, std::function<void()> failed) {
        ExternalOpen::run(program, arguments, QCoreApplication::instance(), std::move(failed));
    };
}

} // namespace Lumivane
