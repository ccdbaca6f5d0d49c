#pragma once

#include <QString>
#include <QUrl>

namespace Lumivane {

// The product's identity, so that nothing else spells it.
namespace Branding {

QString productName(); // "Lumivane"
QString slug(); // "lumivane"
QString bundleIdentifier(); // "com.orrewick.lumivane"

// The web site: its host (a build setting) and the addresses made from it.
QString siteHost();
QUrl siteURL();
QUrl supportURL();
QUrl privacyURL();
QUrl appcastURL();
// The maker's own web site.
QUrl makerURL();

// The application's version as it declares it, else "0.0.0".
QString version();
// The build number the build was given, else "0".
QString build();

} // namespace Branding

} // namespace Lumivane
