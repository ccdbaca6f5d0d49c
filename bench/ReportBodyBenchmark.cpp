#include "Reports/ReportBuilder.h"
#include "Reports/ReportFacts.h"

#include <QElapsedTimer>
#include <QString>
#include <algorithm>
#include <cstdio>
#include <vector>

using namespace Lumivane;

// Builds a report's request body from 1 MB of diagnostics, which must be cut to fit: the median of 20
// runs. The body is built on the main thread when Send is pressed, so this is time the window waits.
int main()
{
    // Log-like lines: mostly ASCII, with quotes that JSON escapes and a few non-ASCII characters.
    QString diagnostics;
    for (int i = 0; diagnostics.size() < 1000000; ++i) {
        diagnostics
            += QStringLiteral("{\"at\":\"2026-10-01T07:12:%1Z\",\"event\":\"brightness-set\",\"display\":"
                              "\"DELL U2723QE\",\"level\":\"0.%2\",\"note\":\"caf\u00e9\"}\n")
                   .arg(i % 60, 2, 10, QLatin1Char('0'))
                   .arg(i % 100);
    }
    diagnostics.truncate(1000000);
    const ReportFacts facts { QStringLiteral("com.orrewick.lumivane"), QStringLiteral("1.2.0"),
        QStringLiteral("42"), QStringLiteral("Debian GNU/Linux 12 (bookworm)"),
        QStringLiteral("LENOVO 20XW") };
    std::vector<double> runs;
    qsizetype size = 0;
    for (int run = 0; run < 20; ++run) {
        QElapsedTimer timer;
        timer.start();
        const QByteArray body
            = ReportBuilder::body(QStringLiteral("The second screen stays dark."), QStringLiteral("Lumivane"),
                QStringLiteral("0b1e6c2a-5b7c-4a51-9d0e-3f1c2b3a4d5e"), diagnostics, facts);
        runs.push_back(timer.nsecsElapsed() / 1e6);
        size = body.size();
    }
    std::sort(runs.begin(), runs.end());
    std::printf(
        "report body from 1 MB of diagnostics: median %.2f ms of 20 (body %lld bytes; goal under 30 ms)\n",
        (runs[9] + runs[10]) / 2, static_cast<long long>(size));
    return 0;
}
