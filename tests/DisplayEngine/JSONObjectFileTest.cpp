/*
 * Saves a small JSON object, reads it back, then makes a larger save to the same path fail part
 * way and checks that the earlier bytes are still there.
 */
#include "DisplayEngine/JSONObjectFile.h"

#include "common/TestFiles.h"

#include <QJsonObject>
#include <QTemporaryDir>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/resource.h>

namespace Lumivane {
namespace {

using Testing::readFile;

TEST(JSONObjectFile, WritesReadsBackAndKeepsTheOldFileWhenAWriteIsCutShort)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("gamma-journal.json"));
    const QJsonObject small { { QStringLiteral("1"), 0.5 } };
    ASSERT_TRUE(JSONObjectFile::write(small, path, std::nullopt));
    EXPECT_EQ(JSONObjectFile::read(path, 1024), small);
    const QByteArray before = readFile(path);

    // The file size limit stops the write half way; the cut file must not replace the old one.
    QJsonObject large;
    for (int k = 0; k < 200; ++k)
        large.insert(QString::number(k), 0.25);
    // Passing RLIMIT_FSIZE raises SIGXFSZ, which by default ends the process; when it is ignored,
    // the write fails with EFBIG instead and JSONObjectFile::write can return false.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit previous {};
    getrlimit(RLIMIT_FSIZE, &previous);
    rlimit limited = previous;
    // Lowering just the soft limit lets the process raise it again without privileges.
    limited.rlim_cur = 64;
    setrlimit(RLIMIT_FSIZE, &limited);
    const bool written = JSONObjectFile::write(large, path, std::nullopt);
    setrlimit(RLIMIT_FSIZE, &previous);
    std::signal(SIGXFSZ, previousHandler);

    EXPECT_FALSE(written);
    EXPECT_EQ(readFile(path), before);
}

} // namespace
} // namespace Lumivane
