/*
 * Builds the diagnostics as one plain text: a build line, the lock line when settings are given,
 * then the tail of the diagnostics file. A file that does not open gives "(none)", so the caller
 * gets a text either way.
 */
#include "ReportSnapshot.h"

#include "LumivaneCore/Branding.h"
#include "LumivaneCore/Build.h"
#include "LumivaneCore/LumivaneSettings.h"

#include <QFile>
#include <QStringList>

namespace Lumivane::ReportSnapshot {

QString make(const LumivaneSettings* settings, const QString& diagnosticsFile)
{
    QString text = QStringLiteral("Build     v") + Branding::version() + QStringLiteral(" (")
        + Branding::build() + QStringLiteral(") ") + Build::sha() + QLatin1Char('\n');
    if (settings) {
        text += QStringLiteral("Log lock  ")
            + (settings->displayLogLocked ? QStringLiteral("on") : QStringLiteral("off")) + QLatin1Char(' ')
            + QString::number(settings->displayLogUnlockMinutes) + QStringLiteral("m, keep ")
            + QString::number(settings->displayLogKeepDays) + QStringLiteral("d\n");
    }
    text += QStringLiteral("\n===== diagnostics.jsonl =====\n");
    QFile file(diagnosticsFile);
    if (file.open(QIODevice::ReadOnly)) {
        const QStringList pieces = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
        // A file of 1000 ended lines splits into 1001 pieces, the last one empty; mid(601) keeps
        // 399 lines and that empty piece. The max holds the start at 0 for shorter files.
        text += pieces.mid(std::max<qsizetype>(0, pieces.size() - tailPieces)).join(QLatin1Char('\n'));
    } else {
        text += QStringLiteral("(none)");
    }
    return text + QLatin1Char('\n');
}

} // namespace Lumivane::ReportSnapshot
