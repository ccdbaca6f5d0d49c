#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QUrl>
#include <optional>

namespace Lumivane {

// One release in the update feed.
struct UpdateItem
{
    // The archive that installs it.
    struct Enclosure
    {
        QUrl url;
        qint64 length = 0;
        // SHA-256 of the archive, 32 bytes.
        QByteArray sha256;
        // Ed25519 signature, 64 bytes.
        QByteArray signature;

        friend bool operator==(const Enclosure&, const Enclosure&) = default;
    };

    // The build number, compared with the running build's; empty when the feed gives none.
    QString version;
    // The version shown to people and recorded.
    QString displayVersion;
    std::optional<QDateTime> date;
    // The system versions it runs on; empty: no bound.
    QString minimumSystemVersion;
    QString maximumSystemVersion;
    QUrl releaseNotesURL;
    QUrl fullReleaseNotesURL;
    // HTML release notes carried in the feed itself; empty when none.
    QString description;
    Enclosure enclosure;

    friend bool operator==(const UpdateItem&, const UpdateItem&) = default;
};

} // namespace Lumivane
