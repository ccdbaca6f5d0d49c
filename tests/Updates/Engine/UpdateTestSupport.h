#pragma once

#include "Updates/Engine/ArchiveVerifier.h"
#include "Updates/Engine/UpdateItem.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QString>
#include <memory>
#include <openssl/evp.h>

namespace Lumivane::Testing {

// An Ed25519 key made for one test, signing as the release process would.
class SigningKey
{
public:
    SigningKey()
        : m_key(EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519"), &EVP_PKEY_free)
    { }

    // The 32 raw bytes the product configuration carries.
    QByteArray publicKey() const
    {
        QByteArray raw(32, Qt::Uninitialized);
        size_t length = raw.size();
        EVP_PKEY_get_raw_public_key(m_key.get(), reinterpret_cast<unsigned char*>(raw.data()), &length);
        raw.truncate(qsizetype(length));
        return raw;
    }

    QByteArray sign(const QByteArray& message) const
    {
        const std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(
            EVP_MD_CTX_new(), &EVP_MD_CTX_free);
        QByteArray signature(64, Qt::Uninitialized);
        size_t length = signature.size();
        if (EVP_DigestSignInit(context.get(), nullptr, nullptr, nullptr, m_key.get()) != 1
            || EVP_DigestSign(context.get(), reinterpret_cast<unsigned char*>(signature.data()), &length,
                   reinterpret_cast<const unsigned char*>(message.constData()), message.size())
                != 1)
            return {};
        return signature;
    }

    // The enclosure for an archive of these bytes offered as `version`, signed with this key.
    UpdateItem::Enclosure enclose(const QByteArray& archive, const QString& version, const QUrl& url) const
    {
        const QByteArray digest = QCryptographicHash::hash(archive, QCryptographicHash::Sha256);
        return { url, archive.size(), digest,
            sign(ArchiveVerifier::signedStatement(version, archive.size(), digest)) };
    }

private:
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> m_key;
};

// Writes a file, making its folders; whether it could.
inline bool putFile(const QString& path, const QByteArray& bytes, bool executable = false)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return false;
    file.close();
    if (executable)
        file.setPermissions(file.permissions() | QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther);
    return true;
}

// An install of the program as `cmake --install` lays it out, for `build`, with a mark to tell copies apart.
// Lists every file under the root in the install's manifest, as `cmake --install` does as it ends.
inline bool writeManifest(const QString& root)
{
    const QString manifest = QStringLiteral("share/lumivane/install-manifest");
    QStringList files;
    for (QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
         it.hasNext();) {
        const QString path = QDir(root).relativeFilePath(it.next());
        if (path != manifest)
            files.append(path);
    }
    files.sort();
    return putFile(root + u'/' + manifest, files.join(u'\n').toUtf8() + '\n');
}

inline bool makeInstall(const QString& root, const QString& build, const QByteArray& mark = {})
{
    return putFile(root + QStringLiteral("/bin/lumivane"), "#!/bin/sh\nexit 0\n", true)
        && putFile(root + QStringLiteral("/share/lumivane/build"), build.toUtf8() + '\n')
        && putFile(root + QStringLiteral("/share/lumivane/mark"), mark.isEmpty() ? build.toUtf8() : mark)
        && writeManifest(root);
}

// The gzip-compressed tar of a folder's content; empty when tar fails.
inline QByteArray makeArchive(const QString& folder)
{
    QProcess tar;
    tar.start(QStringLiteral("tar"),
        { QStringLiteral("--create"), QStringLiteral("--gzip"), QStringLiteral("--file=-"),
            QStringLiteral("--directory"), folder, QStringLiteral(".") });
    if (!tar.waitForFinished(30000) || tar.exitCode() != 0)
        return {};
    return tar.readAllStandardOutput();
}

inline QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace Lumivane::Testing
