#include "ReportMailer.h"

#include <QCoroDBus>
#include <QDBusMessage>
#include <QFileInfo>
#include <QProcess>
#include <QUrlQuery>

namespace Lumivane {

namespace {

QCoro::Task<> showItems(QDBusConnection bus, ReportMailer::Runner run, QString file)
{
    QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.FileManager1"),
        QStringLiteral("/org/freedesktop/FileManager1"), QStringLiteral("org.freedesktop.FileManager1"),
        QStringLiteral("ShowItems"));
    call << QStringList { QUrl::fromLocalFile(file).toString(QUrl::FullyEncoded) } << QString();
    const QDBusMessage reply = co_await bus.asyncCall(call);
    if (reply.type() != QDBusMessage::ReplyMessage && run)
        run(QStringLiteral("xdg-open"), { QFileInfo(file).absolutePath() });
}

} // namespace

ReportMailer::ReportMailer(QDBusConnection bus, Runner run)
    : m_bus(std::move(bus))
    , m_run(std::move(run))
{ }

void ReportMailer::compose(const QString& to, const QString& subject, const QString& file) const
{
    QStringList arguments { QStringLiteral("--subject"), subject, QStringLiteral("--body"),
        QStringLiteral("What happened, and the app's log, are in the attached file."),
        QStringLiteral("--attach"), file };
    // Without an address the mail opens with no recipient, for the user to pick one.
    if (!to.isEmpty())
        arguments.append(to);
    const bool mailed = m_run(QStringLiteral("xdg-email"), arguments);
    if (!mailed) {
        const QUrl link = mailLink(to, subject, file);
        if (link.isValid())
            m_run(QStringLiteral("xdg-open"), { link.toString(QUrl::FullyEncoded) });
    }
    reveal(file);
}

QCoro::Task<> ReportMailer::reveal(const QString& file) const
{
    // Copies: the call may outlive this mailer.
    return showItems(m_bus, m_run, file);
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
    link.setQuery(query);
    return link;
}

ReportMailer::Runner ReportMailer::detached()
{
    return [](const QString& program, const QStringList& arguments) {
        return QProcess::startDetached(program, arguments);
    };
}

} // namespace Lumivane
