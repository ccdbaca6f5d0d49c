#pragma once

#include "ReportReply.h"
#include "ReportRequest.h"

#include <QCoroTask>
#include <QNetworkAccessManager>
#include <QObject>
#include <QString>
#include <chrono>

namespace Lumivane {

// Posts reports over HTTPS with the system's certificate checks (and the product's extra authorities),
// never looking past a TLS error. Main thread; it must outlive the posts it started.
class ReportHttpClient final : public QObject
{
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds transferTimeout { 20000 };

    // extraCertificates: a PEM file of further authorities to trust, or empty.
    explicit ReportHttpClient(QString extraCertificates = {},
        std::chrono::milliseconds timeout = transferTimeout, QObject* parent = nullptr);

    // The two headers and the body, nothing else, to an https endpoint only. A time-out, a failed
    // connection or an endpoint that is not https is a transport failure; any HTTP response, a redirect
    // (never followed), 4xx and 5xx included, is a response.
    QCoro::Task<ReportReply> post(ReportRequest request);

    // A transport error's text with the endpoint's address and host taken out: the endpoint is the
    // product's secret, and the text is shown and recorded.
    static QString withoutAddress(QString error, const QUrl& endpoint);

private:
    QNetworkAccessManager m_manager;
    const QString m_extraCertificates;
    const std::chrono::milliseconds m_timeout;
};

} // namespace Lumivane
