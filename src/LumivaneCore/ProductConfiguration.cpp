/*
 * Reads the product's settings from a JSON file. load() feeds path() into read(), which opens the
 * file, checks that it holds an object and copies the members over. Failures are not reported:
 * they show only as empty fields.
 */
#include "ProductConfiguration.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

namespace Lumivane {

namespace {

// A missing member or one that is not a string becomes an empty string here, so read() needs no
// type checks.
QString text(const QJsonObject& object, const char* key)
{
    return object.value(QLatin1String(key)).toString();
}

// Strict parsing gives an invalid URL for a malformed address instead of a repaired one.
QUrl address(const QJsonObject& object, const char* key)
{
    const QString value = text(object, key);
    return value.isEmpty() ? QUrl() : QUrl(value, QUrl::StrictMode);
}

} // namespace

QString ProductConfiguration::path()
{
    // A variable set to nothing counts as unset. A named file that does not exist is not replaced
    // by the installed one.
    const QString named = qEnvironmentVariable("LUMIVANE_PRODUCT_CONFIG");
    if (!named.isEmpty())
        return named;
    // `cmake --install` puts the program in <prefix>/bin and the configuration in <prefix>/share.
    return QDir(QCoreApplication::applicationDirPath())
        .absoluteFilePath(QStringLiteral("../share/lumivane/product.json"));
}

ProductConfiguration ProductConfiguration::load()
{
    return read(path());
}

ProductConfiguration ProductConfiguration::read(const QString& file)
{
    QFile source(file);
    if (!source.open(QIODevice::ReadOnly))
        return {};
    const QJsonDocument document = QJsonDocument::fromJson(source.readAll());
    if (!document.isObject())
        return {};
    const QJsonObject object = document.object();
    ProductConfiguration configuration;
    configuration.reportEndpoint = address(object, "reportEndpoint");
    configuration.reportAppToken = text(object, "reportAppToken");
    configuration.reportFallbackPage = address(object, "reportFallbackPage");
    configuration.supportEmail = text(object, "supportEmail");
    configuration.updateFeed = address(object, "updateFeed");
    // Decoding stops with an empty array at a character outside base64, instead of skipping it and
    // yielding other bytes.
    const QByteArray key = QByteArray::fromBase64(
        text(object, "updatePublicKey").toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    // Anything but a whole Ed25519 key is no key: nothing would ever verify against it.
    if (key.size() == 32)
        configuration.updatePublicKey = key;
    // An absolute path passes through absoluteFilePath() unchanged.
    const QString certificates = text(object, "extraCertificates");
    if (!certificates.isEmpty())
        configuration.extraCertificates = QFileInfo(file).dir().absoluteFilePath(certificates);
    return configuration;
}

} // namespace Lumivane
