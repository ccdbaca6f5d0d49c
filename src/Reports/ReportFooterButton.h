#pragma once

#include <QString>

namespace Lumivane {

// One place in a report window's footer: a button, or (with no action) the flexible space that pushes
// the buttons after it to the right.
struct ReportFooterButton
{
    // "email", "cancel", "send", "close", "showFile", "openPage", "back", "copyReport", "tryAgain".
    QString action {};
    QString label {};
    // "primary" or "secondary".
    QString kind {};
    // "cancel" (Escape), "default" (Return), "send" (Ctrl+Return), or none.
    QString shortcut {};
    bool enabled = true;
    // Shown while the label is another ("Copied"), so that the button keeps its width.
    QString widthOf {};

    bool isSpace() const { return action.isEmpty(); }
    friend bool operator==(const ReportFooterButton&, const ReportFooterButton&) = default;
};

} // namespace Lumivane
