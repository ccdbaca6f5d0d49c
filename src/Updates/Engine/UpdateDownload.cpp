/*
 * Streams one network reply into a file and reports how it ended through the callbacks. Pieces are
 * written as they arrive, and the file is committed under its final name only when the byte count
 * equals the expected length exactly. `m_over` marks the end, whether by success, failure or
 * cancelling, and keeps later reply signals from touching a reply that has been let go.
 */
#include "UpdateDownload.h"

#include "UpdateTransport.h"

#include <QNetworkAccessManager>

namespace Lumivane {

// Disconnecting comes first because `abort` emits `finished`, which would run `complete` again.
// Deletion is deferred since this can run inside one of the reply's own signals.
void UpdateDownload::ReplyDelete::operator()(QNetworkReply* reply) const
{
    reply->disconnect();
    reply->abort();
    reply->deleteLater();
}

UpdateDownload::UpdateDownload(QNetworkAccessManager& network, const QNetworkRequest& request,
    const QString& file, qint64 expectedLength, Callbacks callbacks, QObject* parent)
    : QObject(parent)
    , m_file(file)
    , m_expected(expectedLength)
    , m_callbacks(std::move(callbacks))
{
    // Without the fallback, opening fails where no temporary file can be made, instead of writing
    // straight over an existing file.
    m_file.setDirectWriteFallback(false);
    if (!m_file.open(QIODevice::WriteOnly)) {
        // Reported from the event loop, so the caller has its handle before it hears the end.
        QMetaObject::invokeMethod(
            this,
            [this] { fail(QStringLiteral("The update could not be saved: %1.").arg(m_file.errorString())); },
            Qt::QueuedConnection);
        return;
    }
    // This runs inside the constructor, before the caller holds the object.
    if (m_callbacks.expectedLength)
        m_callbacks.expectedLength(m_expected);
    m_reply.reset(network.get(request));
    connect(m_reply.get(), &QIODevice::readyRead, this, &UpdateDownload::readPiece);
    connect(m_reply.get(), &QNetworkReply::finished, this, &UpdateDownload::complete);
}

UpdateDownload::~UpdateDownload()
{
    // Once `m_over` is set, the file has already been committed or discarded.
    if (!m_over)
        m_file.cancelWriting();
}

void UpdateDownload::cancel()
{
    m_over = true;
    m_reply.reset();
    m_file.cancelWriting();
}

void UpdateDownload::readPiece()
{
    if (m_over)
        return;
    const int status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // Status 0 means the reply carries no HTTP status and is let through; an error page's body
    // must not end up in the archive.
    if (status != 0 && (status < 200 || status > 299))
        return; // the error is told when the reply ends
    const QByteArray piece = m_reply->readAll();
    if (piece.isEmpty())
        return;
    m_received += piece.size();
    // Checked before writing: with 1000 bytes expected and 990 received, a piece of 20 makes 1010
    // and fails without reaching the file.
    if (m_received > m_expected) {
        fail(QStringLiteral("The download is longer than the feed says."));
        return;
    }
    if (m_file.write(piece) != piece.size()) {
        fail(QStringLiteral("The update could not be saved: %1.").arg(m_file.errorString()));
        return;
    }
    // Passes the size of this piece, not the running total.
    if (m_callbacks.received)
        m_callbacks.received(piece.size());
}

void UpdateDownload::complete()
{
    if (m_over)
        return;
    const int status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status != 0 && (status < 200 || status > 299)) {
        fail(QStringLiteral("The download server answered %1.").arg(status));
        return;
    }
    // Takes up bytes still buffered in the reply. This may fail and reset `m_reply`, so `m_over`
    // is checked again before the reply is used.
    readPiece();
    if (m_over)
        return;
    if (m_reply->error() != QNetworkReply::NoError) {
        fail(QStringLiteral("The download stopped: %1.").arg(UpdateTransport::problem(m_reply->error())));
        return;
    }
    // Catches a reply that ended without an error but too short, such as 600 of 1000 bytes.
    if (m_received != m_expected) {
        fail(QStringLiteral("The download stopped part way (%1 of %2 bytes).")
                 .arg(m_received)
                 .arg(m_expected));
        return;
    }
    m_over = true;
    m_reply.reset();
    if (!m_file.commit()) {
        m_callbacks.finished(UpdateError { .code = UpdateError::downloadFailed,
            .description = QStringLiteral("The update could not be saved.") });
        return;
    }
    m_callbacks.finished(std::nullopt);
}

// The partial file is discarded before `finished` is called, which, unlike the other callbacks,
// must be set.
void UpdateDownload::fail(const QString& why)
{
    m_over = true;
    m_reply.reset();
    m_file.cancelWriting();
    m_callbacks.finished(UpdateError { .code = UpdateError::downloadFailed, .description = why });
}

} // namespace Lumivane
