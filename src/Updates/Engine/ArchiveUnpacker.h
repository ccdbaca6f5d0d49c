#pragma once

#include "UpdateError.h"

#include <QObject>
#include <QProcess>
#include <functional>
#include <optional>

class QIODevice;

namespace Lumivane {

// Unpacks a gzip-compressed tar archive into a folder with the system's tar, feeding it the archive
// from an open device piece by piece, so progress is known and memory stays flat.
class ArchiveUnpacker : public QObject
{
    Q_OBJECT

public:
    struct Callbacks
    {
        // The share of the archive handed to tar, from 0 to 1.
        std::function<void(double fraction)> progress;
        std::function<void(std::optional<UpdateError>)> finished;
    };

    // Reads `archive` (already open, from its current position) until its end; `length` is what is left.
    ArchiveUnpacker(QIODevice& archive, qint64 length, const QString& folder, Callbacks callbacks,
        QObject* parent = nullptr);
    ~ArchiveUnpacker() override;

    // Runs the event loop until the archive is unpacked; for the moment the application quits.
    std::optional<UpdateError> waitForFinished();
    // Stops tar and reads no more; `finished` is not called.
    void cancel();

private:
    void feed();
    void end(int exitCode, QProcess::ExitStatus status);
    void fail(const QString& why);

    QIODevice& m_archive;
    qint64 m_length;
    qint64 m_written = 0;
    Callbacks m_callbacks;
    QProcess m_tar;
    bool m_over = false;
    std::optional<UpdateError> m_result;
};

} // namespace Lumivane
