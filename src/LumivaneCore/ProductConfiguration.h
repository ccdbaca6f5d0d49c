#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

namespace Lumivane {

// The product's service addresses and keys, read from the installed product configuration
// (share/lumivane/product.json beside the program, or the file LUMIVANE_PRODUCT_CONFIG names). They are
// never written in the source, never logged and never shown; a copy built without them ships them
// empty, and then reports are not sent and the updater is not served.
struct ProductConfiguration
{
    // Where problem reports are posted, and the token that goes with them.
    QUrl reportEndpoint;
    QString reportAppToken;
    // The page that explains reports when one could not be sent.
    QUrl reportFallbackPage;
    // The support mailbox reports are e-mailed to.
    QString supportEmail;
    // The signed release feed, and the Ed25519 public key its archives are signed with (32 raw bytes).
    QUrl updateFeed;
    QByteArray updatePublicKey;
    // A PEM file of extra certificate authorities the services' certificates may chain to (the tests'
    // own); empty: the system's alone.
    QString extraCertificates;

    friend bool operator==(const ProductConfiguration&, const ProductConfiguration&) = default;

    // The file LUMIVANE_PRODUCT_CONFIG names when set, else the installed one.
    static QString path();
    // The installed configuration; empty when the file is missing or not what it should be.
    static ProductConfiguration load();
    // The configuration in a file: a JSON object whose members are the fields' names, each a string
    // ("updatePublicKey" in base64, "extraCertificates" a path, relative ones from the file's folder).
    // Members missing or of the wrong type stay empty; an unreadable or malformed file gives an empty
    // configuration.
    static ProductConfiguration read(const QString& file);
};

} // namespace Lumivane
