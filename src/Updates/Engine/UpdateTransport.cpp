/*
 * Decides which addresses the engine may reach and prepares the requests for them. request()
 * refuses whatever admits() refuses, then sets the redirect rule, the timeout and any extra
 * certificate authorities. limit() and problem() serve the reply that follows: one cuts off a body
 * that is too long, the other puts a network error into words.
 */
#include "UpdateTransport.h"

#include <QHostAddress>
#include <QSslCertificate>
#include <QSslConfiguration>

namespace Lumivane {

namespace {

bool isLoopback(const QUrl& url)
{
    if (url.host().compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(url.host());
    return !address.isNull() && address.isLoopback();
}

} // namespace

bool UpdateTransport::admits(const QUrl& url) const
{
    if (!url.isValid() || url.host().isEmpty())
        return false;
    if (url.scheme() == QLatin1String("https"))
        return true;
    return url.scheme() == QLatin1String("http") && plainLoopbackAllowed && isLoopback(url);
}

void UpdateTransport::limit(QNetworkReply& reply, qint64 bytes, std::function<void()> tooLong)
{
    QObject::connect(&reply, &QNetworkReply::downloadProgress, &reply,
        [&reply, bytes, tooLong = std::move(tooLong), told = false](qint64 received, qint64 total) mutable {
            // `total` is -1 while the length is unknown, so then only what has arrived counts.
            if (told || (received <= bytes && total <= bytes))
                return;
            told = true;
            // abort() makes the reply emit `finished`, so every listener to that signal is
            // disconnected first; otherwise they would hear an ordinary failure besides `tooLong`.
            QObject::disconnect(&reply, &QNetworkReply::finished, nullptr, nullptr);
            reply.abort();
            tooLong();
        });
}

std::optional<QNetworkRequest> UpdateTransport::request(const QUrl& url) const
{
    if (!admits(url))
        return std::nullopt;
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    // Gives up when nothing arrives for this long, however long the whole transfer takes.
    request.setTransferTimeout(30000);
    if (url.scheme() == QLatin1String("https") && !extraCertificates.isEmpty()) {
        QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
        configuration.addCaCertificates(QSslCertificate::fromPath(extraCertificates));
        request.setSslConfiguration(configuration);
    }
    return request;
}

QString UpdateTransport::problem(QNetworkReply::NetworkError error)
{
    switch (error) {
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::UnknownNetworkError:
        return QStringLiteral("the server could not be reached");
    case QNetworkReply::RemoteHostClosedError:
        return QStringLiteral("the server closed the connection");
    case QNetworkReply::TimeoutError:
    // Qt can report an expired transfer timeout as a cancelled operation, so both share one
    // wording.
    case QNetworkReply::OperationCanceledError:
        return QStringLiteral("the server did not answer in time");
    case QNetworkReply::SslHandshakeFailedError:
        return QStringLiteral("the server's certificate was not accepted");
    case QNetworkReply::InsecureRedirectError:
    case QNetworkReply::TooManyRedirectsError:
        return QStringLiteral("the server sent it elsewhere");
    default:
        return QStringLiteral("the transfer failed");
    }
}

} // namespace Lumivane
