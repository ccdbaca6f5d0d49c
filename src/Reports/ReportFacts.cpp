/*
 * Collects the program's identity and the machine's description, with a placeholder for each
 * branding or machine value that comes back empty.
 */
#include "ReportFacts.h"

#include "LumivaneCore/Branding.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QSysInfo>

namespace Lumivane {

namespace {

QString firstLine(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // Reads at most 256 bytes and drops the line break; an unreadable file and a blank line both
    // give an empty string.
    return QString::fromUtf8(file.readLine(256)).trimmed();
}

QString orElse(const QString& value, const QString& fallback)
{
    return value.isEmpty() ? fallback : value;
}

} // namespace

ReportFacts ReportFacts::current()
{
    return ReportFacts {
        .bundleID = orElse(Branding::bundleIdentifier(), QStringLiteral("unknown")),
        .version = orElse(Branding::version(), QStringLiteral("?")),
        .build = orElse(Branding::build(), QStringLiteral("?")),
        .system = QSysInfo::prettyProductName() + QStringLiteral(" (Linux ") + QSysInfo::kernelVersion()
            + QLatin1Char(')'),
        .machine = machineFrom(),
    };
}

QString ReportFacts::machineFrom(const QString& folder)
{
    const QDir dmi(folder);
    const QString vendor = firstLine(dmi.filePath(QStringLiteral("sys_vendor")));
    const QString product = firstLine(dmi.filePath(QStringLiteral("product_name")));
    QStringList parts;
    // Vendor "Acme" with product "Book 5" gives "Acme Book 5", and so does product "Acme Book 5".
    // The space in the prefix test keeps the vendor before a product such as "Acmebook".
    if (!vendor.isEmpty())
        parts << vendor;
    // Some makers repeat their name in the product's.
    if (!product.isEmpty() && !product.startsWith(vendor + QLatin1Char(' ')))
        parts << product;
    else if (!product.isEmpty())
        parts = { product };
    return parts.isEmpty() ? QStringLiteral("unknown") : parts.join(QLatin1Char(' '));
}

} // namespace Lumivane
