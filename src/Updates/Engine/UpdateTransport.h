#pragma once

#include <QNetworkReply>
#include <QNetworkRequest>
#include <QString>
#include <QUrl>
#include <functional>
#include <optional>

namespace Lumivane {

// How the engine reaches the feed, the notes and the archives: HTTPS with the normal certificate checks
// (plus the product's extra authorities), never a redirect to a less safe address, and plain HTTP only
// to this machine and only where the caller allows it (a test feed).
struct UpdateTransport
{
    QString extraCertificates;
    bool plainLoopbackAllowed = false;

    // The request for `url`; none when the address may not be used.
    std::optional<QNetworkRequest> request(const QUrl& url) const;

    // Whether an address may be used at all under these rules.
    bool admits(const QUrl& url) const;

    // Stops `reply` as soon as its body is longer than `bytes` (by its announced length or by what has
    // arrived), so that no more of it is read; its `finished` is then no longer heard and `tooLong` is
    // called instead, once.
    static void limit(QNetworkReply& reply, qint64 bytes, std::function<void()> tooLong);

    // What went wrong with a transfer, in words that do not repeat its address (Qt's own error texts do,
    // and the product's addresses are never shown).
    static QString problem(QNetworkReply::NetworkError error);
};

} // namespace Lumivane
