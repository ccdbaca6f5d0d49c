#include "ArchiveCheck.h"

#include "ArchiveVerifier.h"

namespace Lumivane {

ArchiveCheck::ArchiveCheck(
    QIODevice& archive, UpdateItem item, QByteArray publicKey, Done done, QObject* parent)
    : QObject(parent)
    , m_done(std::move(done))
{
    m_thread.reset(
        QThread::create([this, &archive, item = std::move(item), publicKey = std::move(publicKey)] {
            m_result = ArchiveVerifier::verify(archive, item, publicKey);
        }));
    // Queued to this object's thread: the result is read only once the reading thread has ended.
    connect(m_thread.get(), &QThread::finished, this, [this] {
        if (m_done)
            std::exchange(m_done, nullptr)(m_result);
    });
    m_thread->start();
}

ArchiveCheck::~ArchiveCheck()
{
    m_thread->disconnect(this);
    m_thread->wait();
}

} // namespace Lumivane
