#pragma once

#include "UpdateError.h"

#include <QNetworkReply>
#include <QObject>
#include <QSaveFile>
#include <functional>
#include <memory>
#include <optional>

class QNetworkAccessManager;

namespace Lumivane {

// Fetches one archive into a file, reporting its size and each piece as it arrives. The file appears
// whole under its name only when exactly the expected number of bytes arrived; nothing is kept on
// failure or cancel.
class UpdateDownload : public QObject
{
    Q_OBJECT

public:
    struct Callbacks
    {
        std::function<void(qint64 bytes)> expectedLength;
        std::function<void(qint64 bytes)> received;
        // The end: an error, or none when the file is in place.
        std::function<void(std::optional<UpdateError>)> finished;
    };

    UpdateDownload(QNetworkAccessManager& network, const QNetworkRequest& request, const QString& file,
        qint64 expectedLength, Callbacks callbacks, QObject* parent = nullptr);
    ~UpdateDownload() override;

    // Stops the transfer; `finished` is not called.
    void cancel();

private:
    void readPiece();
    void complete();
    void fail(const QString& why);

    struct ReplyDelete
    {
        void operator()(QNetworkReply* reply) const;
    };

    QSaveFile m_file;
    qint64 m_expected;
    qint64 m_received = 0;
    Callbacks m_callbacks;
    std::unique_ptr<QNetworkReply, ReplyDelete> m_reply;
    bool m_over = false;
};

} // namespace Lumivane
