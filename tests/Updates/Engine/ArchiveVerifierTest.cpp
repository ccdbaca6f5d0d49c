/*
 * Checks that an archive is accepted only when its bytes, length, digest, build number and
 * signature all fit together under the given public key. Each case starts from a soundly signed
 * item, spoils one thing about the item or the bytes, and looks for a word in the reason that
 * names what was found wrong. A second test keeps the item and bytes sound and varies the public
 * key instead.
 */
#include "Updates/Engine/ArchiveVerifier.h"

#include "UpdateTestSupport.h"

#include <QBuffer>
#include <functional>
#include <gtest/gtest.h>

using namespace Lumivane;
using namespace Lumivane::Testing;

TEST(ArchiveVerifierTest, AcceptsOnlyTheSignedBytesOfTheSignedBuild)
{
    const SigningKey key;
    const SigningKey stranger;
    QByteArray archive;
    // The i / 251 term keeps the bytes from repeating every 256: byte 0 is 0, while byte 256 is
    // 1792 + 1 = 1793, which is 1 as a char.
    for (int i = 0; i < 300000; ++i)
        archive.append(char(i * 7 + i / 251));
    const QUrl url(QStringLiteral("https://example.org/update.tar.gz"));

    struct Case
    {
        const char* name;
        std::function<void(UpdateItem&, QByteArray& bytes)> spoil;
        // A word of the reason, or empty when the archive verifies.
        QString reason;
    };
    const Case cases[] = {
        { "sound", [](UpdateItem&, QByteArray&) {}, {} },
        { "signed by another key",
            [&](UpdateItem& item, QByteArray& bytes) {
                // The signature is valid in itself, but the verifier is given the public key of
                // the other pair.
                item.enclosure = stranger.enclose(bytes, item.version, url);
            },
            "signature" },
        { "signature of another build posing as this one",
            [&](UpdateItem& item, QByteArray& bytes) {
                // Same key and same bytes, but signed as build 100 while the item says 101. The
                // signature must cover the version, or an old archive could be offered as a new
                // build.
                item.enclosure.signature = key.enclose(bytes, QStringLiteral("100"), url).signature;
            },
            "signature" },
        { "one byte changed", [](UpdateItem&, QByteArray& bytes) { bytes[1000] = char(bytes[1000] ^ 1); },
            "digest" },
        { "digest of other bytes",
            [&](UpdateItem& item, QByteArray&) {
                // The signed statement includes the digest, so the signature no longer fits
                // either; the reason still names the digest.
                item.enclosure.sha256 = QCryptographicHash::hash("other", QCryptographicHash::Sha256);
            },
            "digest" },
        { "truncated", [](UpdateItem&, QByteArray& bytes) { bytes.chop(4096); }, "shorter" },
        { "longer than said", [](UpdateItem&, QByteArray& bytes) { bytes.append("tail"); }, "longer" },
        { "length said wrong, signature follows it",
            [&](UpdateItem& item, QByteArray& bytes) {
                item.enclosure.length += 1;
                // Signed again with the wrong length, 300001 for 300000 bytes, so the signature
                // holds and only counting the bytes can refuse it.
                item.enclosure.signature = key.sign(ArchiveVerifier::signedStatement(
                    item.version, item.enclosure.length, item.enclosure.sha256));
                Q_UNUSED(bytes);
            },
            "shorter" },
        { "signature cut", [](UpdateItem& item, QByteArray&) { item.enclosure.signature.chop(1); },
            "signature" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UpdateItem item;
        item.version = QStringLiteral("101");
        item.enclosure = key.enclose(archive, item.version, url);
        // Each case spoils its own copy, so the next one starts from sound bytes. The spoiling
        // comes before the buffer is opened, as a QBuffer's array must not be changed behind an
        // open device.
        QByteArray bytes = archive;
        c.spoil(item, bytes);
        QBuffer device(&bytes);
        ASSERT_TRUE(device.open(QIODevice::ReadOnly));
        const std::optional<UpdateError> error = ArchiveVerifier::verify(device, item, key.publicKey());
        if (c.reason.isEmpty()) {
            EXPECT_FALSE(error) << error->description.toStdString();
        } else {
            // Ends the test if the archive was accepted, since the lines after it read the error.
            ASSERT_TRUE(error);
            EXPECT_EQ(error->code, UpdateError::verificationFailed);
            EXPECT_TRUE(error->description.contains(c.reason)) << error->description.toStdString();
        }
    }
}

TEST(ArchiveVerifierTest, NothingVerifiesWithoutAWholeKey)
{
    const SigningKey key;
    const QByteArray archive = "bytes";
    UpdateItem item;
    item.version = QStringLiteral("101");
    item.enclosure = key.enclose(archive, item.version, QUrl(QStringLiteral("https://example.org/a")));
    // Each key is malformed or not the signer's. A verifier has to refuse these with an ordinary
    // error, and left(31) checks that a key one byte short is not used as far as it goes.
    for (const QByteArray& publicKey : { QByteArray(), key.publicKey().left(31), QByteArray(32, '\0') }) {
        QByteArray bytes = archive;
        QBuffer device(&bytes);
        ASSERT_TRUE(device.open(QIODevice::ReadOnly));
        const std::optional<UpdateError> error = ArchiveVerifier::verify(device, item, publicKey);
        ASSERT_TRUE(error);
        EXPECT_EQ(error->code, UpdateError::verificationFailed);
    }
}
