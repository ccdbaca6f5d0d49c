// Whole-process benchmark of checking and unpacking a signed update archive of 10 MB and of 50 MB: the
// time the signature check takes next to `sha256sum` on the same file (reading the file is the floor),
// the time tar takes to unpack it fed piece by piece, and the peak memory each adds to the process,
// which should not grow with the archive. Printed, never asserted. In a build with AddressSanitizer run it
// with ASAN_OPTIONS=quarantine_size_mb=0, or every freed piece counts as memory still held.

#include "Updates/Engine/ArchiveUnpacker.h"
#include "Updates/Engine/ArchiveVerifier.h"
#include "Updates/Engine/UpdateTestSupport.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>

using namespace Lumivane;
using namespace Lumivane::Testing;

namespace {

// A field of /proc/self/status in kB.
qint64 statusKilobytes(const char* field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(qstrlen(field)).trimmed().split(' ').first().toLongLong();
    }
    return -1;
}

// Sets the peak back to the present, so the next peak is that of what runs next.
void resetPeak()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

struct Measure
{
    double milliseconds = 0;
    qint64 extraKilobytes = 0;
};

// The best of three runs, and the most memory any of them added above the resident size before it.
Measure measure(const std::function<void()>& work)
{
    Measure result { 1e12, 0 };
    for (int run = 0; run < 3; ++run) {
        resetPeak();
        const qint64 before = statusKilobytes("VmRSS:");
        QElapsedTimer timer;
        timer.start();
        work();
        result.milliseconds = std::min(result.milliseconds, timer.nsecsElapsed() / 1e6);
        result.extraKilobytes = std::max(result.extraKilobytes, statusKilobytes("VmHWM:") - before);
    }
    return result;
}

// An install tree whose bulk is a file of random bytes, archived by tar straight to a file.
QString makeArchiveFile(const QString& folder, qint64 megabytes)
{
    const QString tree = folder + QStringLiteral("/tree");
    makeInstall(tree, QStringLiteral("101"));
    QFile bulk(tree + QStringLiteral("/share/lumivane/bulk.bin"));
    bulk.open(QIODevice::WriteOnly);
    QByteArray piece(1 << 20, Qt::Uninitialized);
    for (qint64 i = 0; i < megabytes; ++i) {
        QRandomGenerator::global()->fillRange(reinterpret_cast<quint32*>(piece.data()), piece.size() / 4);
        bulk.write(piece);
    }
    bulk.close();
    const QString archive = folder + QStringLiteral("/update.tar.gz");
    QProcess tar;
    // The fastest compression: random bytes do not compress, and only the archive's size matters here.
    tar.start(QStringLiteral("tar"),
        { QStringLiteral("--create"), QStringLiteral("--use-compress-program=gzip -1"),
            QStringLiteral("--file"), archive, QStringLiteral("--directory"), tree, QStringLiteral(".") });
    tar.waitForFinished(-1);
    return archive;
}

UpdateItem signedItem(const SigningKey& key, const QString& archive)
{
    QFile file(archive);
    file.open(QIODevice::ReadOnly);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(&file);
    UpdateItem item;
    item.version = QStringLiteral("101");
    item.enclosure
        = { QUrl(QStringLiteral("https://example.org/update.tar.gz")), file.size(), hash.result(), {} };
    item.enclosure.signature = key.sign(
        ArchiveVerifier::signedStatement(item.version, item.enclosure.length, item.enclosure.sha256));
    return item;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const SigningKey key;
    for (const qint64 megabytes : { 10, 50 }) {
        const QTemporaryDir folder;
        const QString archive = makeArchiveFile(folder.path(), megabytes);
        const UpdateItem item = signedItem(key, archive);

        const Measure floor = measure([&] {
            QProcess sum;
            sum.start(QStringLiteral("sha256sum"), { archive });
            sum.waitForFinished(-1);
        });
        bool verified = true;
        const Measure verify = measure([&] {
            QFile file(archive);
            file.open(QIODevice::ReadOnly);
            verified = verified && !ArchiveVerifier::verify(file, item, key.publicKey());
        });
        bool unpacked = true;
        int round = 0;
        const Measure unpack = measure([&] {
            const QString into = folder.path() + QStringLiteral("/into-%1").arg(++round);
            QDir().mkpath(into);
            QFile file(archive);
            file.open(QIODevice::ReadOnly);
            ArchiveUnpacker unpacker(file, file.size(), into, {});
            unpacked = unpacked && !unpacker.waitForFinished();
        });

        std::printf("archive %lld MB (%lld bytes)%s%s\n", static_cast<long long>(megabytes),
            static_cast<long long>(item.enclosure.length), verified ? "" : " [did not verify]",
            unpacked ? "" : " [did not unpack]");
        std::printf("  sha256sum            %8.1f ms\n", floor.milliseconds);
        std::printf("  verify               %8.1f ms  (%.2fx sha256sum; goal <= 1.5x)  peak extra %lld kB\n",
            verify.milliseconds, verify.milliseconds / floor.milliseconds,
            static_cast<long long>(verify.extraKilobytes));
        std::printf("  unpack (tar, piped)  %8.1f ms  peak extra %lld kB\n", unpack.milliseconds,
            static_cast<long long>(unpack.extraKilobytes));
    }
    return 0;
}
