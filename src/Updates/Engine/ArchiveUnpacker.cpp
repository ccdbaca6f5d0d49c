/*
 * Streams an archive into a tar process and reports one outcome. The process's signals drive it:
 * its start and each drained write call feed(), which tops up the pipe, and its exit calls end(),
 * which judges the result. Success, failure and cancelling all set m_over, and whatever arrives
 * afterwards is ignored, so `finished` is called at most once. It needs a running event loop,
 * which waitForFinished() supplies for a caller that must block.
 */
#include "ArchiveUnpacker.h"

#include <QEventLoop>

namespace Lumivane {

namespace {

constexpr qint64 pieceSize = 256 * 1024;

} // namespace

ArchiveUnpacker::ArchiveUnpacker(
    QIODevice& archive, qint64 length, const QString& folder, Callbacks callbacks, QObject* parent)
    : QObject(parent)
    , m_archive(archive)
    , m_length(length)
    , m_callbacks(std::move(callbacks))
{
    // Error output stays apart from the discarded standard output, because end() quotes its last
    // line as the reason for a failure.
    m_tar.setProcessChannelMode(QProcess::SeparateChannels);
    m_tar.setStandardOutputFile(QProcess::nullDevice());
    connect(&m_tar, &QProcess::bytesWritten, this, &ArchiveUnpacker::feed);
    connect(&m_tar, &QProcess::started, this, &ArchiveUnpacker::feed);
    connect(&m_tar, &QProcess::finished, this, &ArchiveUnpacker::end);
    connect(&m_tar, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            fail(QStringLiteral("The update could not be unpacked: tar did not start."));
    });
    // Owner and mode bits of the files are the archive's business only as far as "executable" goes.
    m_tar.start(QStringLiteral("tar"),
        { QStringLiteral("--extract"), QStringLiteral("--gzip"), QStringLiteral("--file=-"),
            QStringLiteral("--no-same-owner"), QStringLiteral("--directory"), folder });
}

ArchiveUnpacker::~ArchiveUnpacker()
{
    cancel();
}

void ArchiveUnpacker::cancel()
{
    m_over = true;
    // Disconnected before the kill, so the exit it causes cannot reach end() and be reported as a
    // failure.
    m_tar.disconnect(this);
    if (m_tar.state() != QProcess::NotRunning) {
        m_tar.kill();
        m_tar.waitForFinished();
    }
}

void ArchiveUnpacker::feed()
{
    if (m_over || m_tar.state() != QProcess::Running)
        return;
    // One piece waiting in the pipe at a time: the archive is never held whole.
    while (m_tar.bytesToWrite() < pieceSize && m_written < m_length) {
        // The last piece is cut to what remains: 600 KiB goes as 256, 256 and 88 KiB when each
        // read is filled.
        const QByteArray piece = m_archive.read(std::min(pieceSize, m_length - m_written));
        if (piece.isEmpty()) {
            // An empty read before m_length bytes means the device ended early or failed; waiting
            // for more would leave tar hanging.
            fail(QStringLiteral("The downloaded update could not be read."));
            return;
        }
        m_tar.write(piece);
        m_written += piece.size();
        if (m_callbacks.progress)
            m_callbacks.progress(double(m_written) / double(std::max<qint64>(m_length, 1)));
        // The progress callback may have cancelled this unpacking, so the loop must not go on to
        // read the archive.
        if (m_over)
            return;
    }
    // Closing the channel is how tar learns that the input has ended. It waits for the pending
    // bytes to drain, which brings another bytesWritten and so another call here.
    if (m_written >= m_length && m_tar.bytesToWrite() == 0)
        m_tar.closeWriteChannel();
}

void ArchiveUnpacker::end(int exitCode, QProcess::ExitStatus status)
{
    if (m_over)
        return;
    // A clean exit is not enough: if tar stopped before it was given the whole archive, the result
    // still counts as failed.
    if (status != QProcess::NormalExit || exitCode != 0 || m_written < m_length) {
        const QList<QByteArray> lines = m_tar.readAllStandardError().trimmed().split('\n');
        const QString said = QString::fromLocal8Bit(lines.last()).trimmed();
        fail(said.isEmpty() ? QStringLiteral("The update could not be unpacked.")
                            : QStringLiteral("The update could not be unpacked: %1").arg(said));
        return;
    }
    m_over = true;
    m_result.reset();
    if (m_callbacks.finished)
        m_callbacks.finished(std::nullopt);
}

void ArchiveUnpacker::fail(const QString& why)
{
    if (m_over)
        return;
    // Set before the kill, so the exit that follows finds the work over and end() does not report
    // a second time.
    m_over = true;
    m_result = UpdateError { .code = UpdateError::installFailed, .description = why };
    if (m_tar.state() != QProcess::NotRunning)
        m_tar.kill();
    if (m_callbacks.finished)
        m_callbacks.finished(m_result);
}

std::optional<UpdateError> ArchiveUnpacker::waitForFinished()
{
    QEventLoop loop;
    // The caller's callback is set aside while the loop runs and put back without being called;
    // the outcome is returned instead. Work that is already over skips the loop, since nothing
    // would come to quit it.
    auto finished = std::move(m_callbacks.finished);
    m_callbacks.finished = [&loop](std::optional<UpdateError>) { loop.quit(); };
    if (!m_over)
        loop.exec();
    m_callbacks.finished = std::move(finished);
    return m_result;
}

} // namespace Lumivane
