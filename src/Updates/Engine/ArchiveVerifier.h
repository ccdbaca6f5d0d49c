#pragma once

#include "UpdateError.h"
#include "UpdateItem.h"

#include <QByteArray>
#include <optional>

class QIODevice;

namespace Lumivane {

// Checks a downloaded archive against its feed item. The Ed25519 signature covers a short statement
// that binds the archive's SHA-256, its length and the build number it installs, so the archive is read
// once in pieces (memory does not grow with it) and a signed older build cannot be offered as a newer one.
namespace ArchiveVerifier {

// The statement that the release is signed over.
QByteArray signedStatement(const QString& version, qint64 length, const QByteArray& sha256);

// Whether `signature` is a valid Ed25519 signature of `message` under the 32-byte `publicKey`.
bool signatureHolds(const QByteArray& publicKey, const QByteArray& message, const QByteArray& signature);

// Reads the archive from its current position to the end and checks its length, digest and signature;
// an error saying which failed, none when all hold.
std::optional<UpdateError> verify(QIODevice& archive, const UpdateItem& item, const QByteArray& publicKey);

} // namespace ArchiveVerifier

} // namespace Lumivane
