#pragma once

#include <QString>

namespace Lumivane {

// What a report says about the program and the machine it ran on.
struct ReportFacts
{
    QString bundleID;
    QString version;
    QString build;
    // The system's name and version.
    QString system;
    // The machine's maker and model.
    QString machine;

    friend bool operator==(const ReportFacts&, const ReportFacts&) = default;

    // This process on this machine.
    static ReportFacts current();
    // The machine's maker and model from the firmware's DMI tables in `folder`, else "unknown".
    static QString machineFrom(const QString& folder = QStringLiteral("/sys/class/dmi/id"));
};

} // namespace Lumivane
