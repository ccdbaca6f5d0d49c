/*
 * Decides whether a downloaded archive is the one its feed item describes. One pass over the
 * device yields a length and a SHA-256 digest, which must equal the item's; the signature is then
 * checked over a statement rebuilt from those measured values and the item's version. The tests
 * run from cheap to costly and stop at the first that fails. The device is left at its end, so a
 * caller who wants to read the archive again must seek back.
 */
#include "ArchiveVerifier.h"

#include "LumivaneCore/Branding.h"

#include <QIODevice>
#include <memory>
#include <openssl/evp.h>

namespace Lumivane::ArchiveVerifier {

namespace {

// OpenSSL objects are released through these deleters, so the early returns below leak nothing.
struct KeyFree
{
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct DigestFree
{
    void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};
using Key = std::unique_ptr<EVP_PKEY, KeyFree>;
using DigestContext = std::unique_ptr<EVP_MD_CTX, DigestFree>;

UpdateError failure(const QString& why)
{
    return { .code = UpdateError::verificationFailed, .description = why };
}

} // namespace

QByteArray signedStatement(const QString& version, qint64 length, const QByteArray& sha256)
{
    // The signer must produce these bytes exactly, including the final newline and the lower-case
    // hex digest. Version 120 and length 5000 give the lines "version 120" and "length 5000"
    // between the title and the digest.
    return Branding::slug().toUtf8() + " update\nversion " + version.toUtf8() + "\nlength "
        + QByteArray::number(length) + "\nsha256 " + sha256.toHex() + '\n';
}

bool signatureHolds(const QByteArray& publicKey, const QByteArray& message, const QByteArray& signature)
{
    // Ed25519 has fixed sizes, 32 bytes for a public key and 64 for a signature, so anything else
    // is turned down before OpenSSL reads the buffers.
    if (publicKey.size() != 32 || signature.size() != 64)
        return false;
    const Key key(EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr,
        reinterpret_cast<const unsigned char*>(publicKey.constData()), publicKey.size()));
    const DigestContext context(EVP_MD_CTX_new());
    // No digest is named because Ed25519 hashes the message itself and takes it whole in a single
    // call.
    if (!key || !context || EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, key.get()) != 1)
        return false;
    // Compared with 1 because OpenSSL may answer a failure with 0 or with a negative value, which
    // would count as true.
    return EVP_DigestVerify(context.get(), reinterpret_cast<const unsigned char*>(signature.constData()),
               signature.size(), reinterpret_cast<const unsigned char*>(message.constData()), message.size())
        == 1;
}

std::optional<UpdateError> verify(QIODevice& archive, const UpdateItem& item, const QByteArray& publicKey)
{
    if (publicKey.size() != 32)
        return failure(QStringLiteral("No key to check the update's signature with is configured."));
    const DigestContext context(EVP_MD_CTX_new());
    if (!context || EVP_DigestInit_ex(context.get(), EVP_sha256(), nullptr) != 1)
        return failure(QStringLiteral("The update's digest could not be computed."));
    // Read in pieces straight into one buffer, so memory stays the same whatever the archive's size.
    constexpr qint64 pieceSize = 1 << 20;
    const std::unique_ptr<char[]> piece = std::make_unique<char[]>(pieceSize);
    qint64 length = 0;
    for (;;) {
        const qint64 read = archive.read(piece.get(), pieceSize);
        if (read < 0)
            return failure(QStringLiteral("The downloaded update could not be read."));
        if (read == 0)
            break;
        length += read;
        // Stops at the first piece that goes past the promised length, so an oversized file is not
        // read to its end.
        if (length > item.enclosure.length)
            return failure(QStringLiteral("The downloaded update is longer than the feed says."));
        EVP_DigestUpdate(context.get(), piece.get(), static_cast<size_t>(read));
    }
    if (length != item.enclosure.length)
        return failure(QStringLiteral("The downloaded update is shorter than the feed says."));
    QByteArray digest(EVP_MAX_MD_SIZE, Qt::Uninitialized);
    unsigned int digestLength = 0;
    if (EVP_DigestFinal_ex(context.get(), reinterpret_cast<unsigned char*>(digest.data()), &digestLength)
        != 1)
        return failure(QStringLiteral("The update's digest could not be computed."));
    // The buffer has room for the largest digest OpenSSL knows; without the cut to 32 bytes the
    // comparison with the feed's digest could not succeed.
    digest.truncate(digestLength);
    if (digest != item.enclosure.sha256)
        return failure(QStringLiteral("The downloaded update does not match the digest the feed gives."));
    // The version is covered too, so an archive signed as build 119 does not pass when the feed
    // lists it as build 120.
    if (!signatureHolds(publicKey, signedStatement(item.version, length, digest), item.enclosure.signature))
        return failure(QStringLiteral("The update's signature does not verify."));
    return std::nullopt;
}

} // namespace Lumivane::ArchiveVerifier
