#include "ReportHttpClient.h"

#include <QCoroSignal>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QSslConfiguration>
#include <memory>

namespace Lumivane {

ReportHttpClient::ReportHttpClient(
    QString extraCertificates, std::chrono::milliseconds timeout, QObject* parent)
    : QObject(parent)
    , m_extraCertificates(std::move(extraCertificates))
    , m_timeout(timeout)
{ }

QString ReportHttpClient::withoutAddress(QString error, const QUrl& endpoint)
{
    error.replace(endpoint.toString(), QStringLiteral("the report address"));
    if (!endpoint.host().isEmpty())
        error.replace(endpoint.host(), QStringLiteral("the report server"));
    return error;
}

QCoro::Task<ReportReply> ReportHttpClient::post(ReportRequest request)
{
    // The token and the report travel encrypted or not at all.
    if (request.endpoint.scheme() != QLatin1String("https") || request.endpoint.host().isEmpty())
        co_return ReportReply { .transportError = QStringLiteral("the report address is not a secure one") };
    QNetworkRequest http(request.endpoint);
    // A redirect would carry the token and the report to wherever it points: it is an answer instead.
    http.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    if (!m_extraCertificates.isEmpty()) {
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.addCaCertificates(m_extraCertificates);
        http.setSslConfiguration(tls);
    }
    http.setRawHeader("Content-Type", "application/json");
    http.setRawHeader("X-Q7-App-Token", request.appToken.toUtf8());
    http.setTransferTimeout(static_cast<int>(m_timeout.count()));
    const std::unique_ptr<QNetworkReply, void (*)(QNetworkReply*)> reply(
        m_manager.post(http, request.body), [](QNetworkReply* r) { r->deleteLater(); });
    if (!reply->isFinished())
        co_await qCoro(reply.get(), &QNetworkReply::finished);

    ReportReply result;
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (status.isValid()) {
        // Qt marks 4xx and 5xx as errors too; they are answers all the same.
        result.isHttp = true;
        result.status = status.toInt();
        result.body = reply->readAll();
    } else if (reply->error() != QNetworkReply::NoError) {
        result.transportError = withoutAddress(reply->errorString(), request.endpoint);
    } else {
        result.body = reply->readAll();
    }
    co_return result;
}

} // namespace Lumivane
