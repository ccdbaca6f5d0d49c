#pragma once

#include <QString>
#include <functional>
#include <optional>

namespace Lumivane {

// Everything the Settings window may ask of the update machinery, so that the window never reaches it
// directly. Every hook is called on the main thread and returns at once; what a check or an install
// finds comes back through the model's update status.
struct UpdateHooks
{
    // Whether the updater checks for updates by itself.
    std::function<bool()> automaticChecks;
    std::function<void(bool)> setAutomaticChecks;
    // Whether a found update is downloaded by itself.
    std::function<bool()> automaticDownloads;
    std::function<void(bool)> setAutomaticDownloads;
    // Whether a downloaded update is installed by itself.
    std::function<bool()> automaticInstalls;
    std::function<void(bool)> setAutomaticInstalls;
    // Starts a check in the background, without a window.
    std::function<void()> checkNow;
    // Installs the offered update, or opens the update window to do so.
    std::function<void()> install;
    // Why this copy cannot update itself, in a sentence; none when it can or nothing says why.
    std::function<std::optional<QString>()> whyNotServed {};

    // The application's hooks, set once at launch; empty until then, and then the window shows no
    // update controls.
    static const std::optional<UpdateHooks>& current();
    static void setCurrent(std::optional<UpdateHooks> hooks);

    // Hooks for a program without an updater: every switch reads off, and nothing does anything.
    static UpdateHooks standIn();
};

} // namespace Lumivane
