#pragma once

#include "ReportFacts.h"
#include "ReportReply.h"
#include "ReportRequest.h"

#include <QCoroTask>
#include <QString>
#include <QUrl>
#include <functional>
#include <optional>

namespace Lumivane {

class Clock;

// What a report window does outside itself: the network, the saved file, the mail, the clipboard and
// the facts about the machine.
struct ReportServices
{
    std::function<QCoro::Task<ReportReply>(ReportRequest)> post {};
    // Writes the plain-text report to a new file; its path, or none when no file could be written.
    std::function<std::optional<QString>(const QString& report, const QString& appName)> saveFile {};
    // Opens a new mail to the address with the file attached, and shows the file; the last runs when no
    // mail program took it.
    std::function<void(
        const QString& to, const QString& subject, const QString& file, std::function<void()> notTaken)>
        compose {};
    std::function<void(const QString&)> copyText {};
    // Shows a saved file in the file manager; the last runs when nothing showed it.
    std::function<void(const QString& file, std::function<void()> nothingShowed)> reveal {};
    std::function<void(const QUrl&)> openURL {};
    std::function<ReportFacts()> facts = &ReportFacts::current;
    // Times the "Copied" label; none: the machine's clock.
    Clock* clock = nullptr;
};

} // namespace Lumivane
