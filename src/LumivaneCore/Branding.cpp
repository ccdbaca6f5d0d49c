/*
 * Holds the product's fixed names and builds its web addresses from one host, so that a change of
 * host reaches each page on the site. The maker's address has its own host.
 */
#include "Branding.h"

#include <QCoreApplication>

namespace Lumivane::Branding {

namespace {

QUrl onSite(const QString& path)
{
    QUrl url;
    url.setScheme(QStringLiteral("https"));
    url.setHost(siteHost());
    url.setPath(path);
    return url;
}

} // namespace

QString productName()
{
    return QStringLiteral("Lumivane");
}

QString slug()
{
    return QStringLiteral("lumivane");
}

QString bundleIdentifier()
{
    return QStringLiteral("com.orrewick.lumivane");
}

QString siteHost()
{
    return QStringLiteral(LUMIVANE_SITE_HOST);
}

QUrl siteURL()
{
    // An empty path gives the bare host.
    return onSite({});
}

QUrl supportURL()
{
    return onSite(QStringLiteral("/support"));
}

QUrl privacyURL()
{
    return onSite(QStringLiteral("/privacy"));
}

QUrl appcastURL()
{
    return onSite(QStringLiteral("/appcast.xml"));
}

QUrl makerURL()
{
    QUrl url;
    url.setScheme(QStringLiteral("https"));
    url.setHost(QStringLiteral("orrewick.com"));
    return url;
}

QString version()
{
    // Read on each call, so a version set later is picked up.
    const QString declared = QCoreApplication::applicationVersion();
    return declared.isEmpty() ? QStringLiteral("0.0.0") : declared;
}

QString build()
{
    // The macro must be a string literal, possibly empty; a bare number would not compile.
    const QString number = QStringLiteral(LUMIVANE_BUILD_NUMBER);
    return number.isEmpty() ? QStringLiteral("0") : number;
}

} // namespace Lumivane::Branding
