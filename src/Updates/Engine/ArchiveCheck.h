#pragma once

#include "UpdateError.h"
#include "UpdateItem.h"

#include <QObject>
#include <QThread>
#include <functional>
#include <memory>
#include <optional>

class QIODevice;

namespace Lumivane {

// Verifies an archive on a thread of its own, so the main thread goes on while a large file is read,
// and tells the result on the main thread.
class ArchiveCheck : public QObject
{
    Q_OBJECT

public:
    using Done = std::function<void(std::optional<UpdateError>)>;

    // Reads `archive` from its current position; nothing else touches it until `done` is called.
    ArchiveCheck(
        QIODevice& archive, UpdateItem item, QByteArray publicKey, Done done, QObject* parent = nullptr);
    // Waits for the reading to end; `done` is not called then.
    ~ArchiveCheck() override;

private:
    std::unique_ptr<QThread> m_thread;
    std::optional<UpdateError> m_result;
    Done m_done;
};

} // namespace Lumivane
