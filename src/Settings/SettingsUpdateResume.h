#pragma once

#include "AppModel/SettingsPane.h"

#include <QDateTime>
#include <QString>
#include <chrono>
#include <functional>
#include <optional>

namespace Lumivane {

// The last Settings pane shown in this run, kept after the window closes, so that the window can come
// back on it after an update restarts the application: a small receipt in the support folder, written
// just before the relaunch and consumed by the next launch.
class SettingsUpdateResume
{
public:
    struct Receipt
    {
        // A pane's raw value, as written.
        QString pane;
        QDateTime writtenAt;

        friend bool operator==(const Receipt&, const Receipt&) = default;
    };

    // Receipts this large or larger are not read; receipts this old or older do not count.
    static constexpr qint64 maximumBytes = 4096;
    static constexpr std::chrono::seconds lifetime { 600 };
    // How long after launch the pane opens.
    static constexpr std::chrono::milliseconds restoreDelay { 1000 };

    // General until a Settings window has shown a pane.
    static SettingsPane pane();
    static void setPane(SettingsPane pane);

    // "settings-update-resume.json" in the support folder.
    static QString file();
    // Writes the receipt when Settings is on screen, else deletes a stale one; never fails to the caller.
    static void remember(bool settingsVisible);
    static void remember(bool settingsVisible, const QString& file, const QDateTime& now);
    // The valid receipt in the file, if any; the file is gone afterwards in every case.
    static std::optional<Receipt> consume(const QString& file, const QDateTime& now);
    // Consumes the receipt and, a moment later, opens Settings on its pane (the raw value unchanged).
    static void restore(std::function<void(const QString& pane)> open);

private:
    static SettingsPane& stored();
};

} // namespace Lumivane
