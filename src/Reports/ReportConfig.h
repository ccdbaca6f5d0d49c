#pragma once

#include "ReportConsent.h"

#include <QString>
#include <QUrl>
#include <functional>
#include <optional>

namespace Lumivane {

// What the product gives the report window: its name, where reports go, what goes with them, where the
// choice to send them is kept, and how its activity is recorded.
struct ReportConfig
{
    QString appName {};
    QString appToken {};
    // Empty, or any address but https: reports are not sent, only saved or e-mailed.
    QUrl endpoint {};
    // Each called once by every operation that builds a report.
    std::function<QString()> installID {};
    std::function<QString()> diagnostics {};
    // The page offered once a report could not be sent.
    std::optional<QUrl> fallbackPage {};
    // One line of the window's activity.
    std::function<void(const QString&)> record {};
    // None: sending is allowed from the start and the choice is kept nowhere.
    std::optional<ReportConsent> consent {};
    // None: e-mailing instead is not offered.
    std::optional<QString> supportEmail {};

    bool canPost() const
    {
        return endpoint.isValid() && endpoint.scheme() == QLatin1String("https")
            && !endpoint.host().isEmpty();
    }
};

} // namespace Lumivane
