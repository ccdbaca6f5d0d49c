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

} // namespace Lumivane
