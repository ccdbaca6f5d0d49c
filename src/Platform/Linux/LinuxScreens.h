#pragma once

#include "Screens.h"

#include <QStringList>
#include <memory>
#include <mutex>

namespace Lumivane {

class DisplayList;
class PointerPosition;

// The application's QScreens, each matched to the listed display whose DRM connector carries the
// screen's output name and named as that display's EDID names it, and the pointer as the platform tells
// it. Without a GUI application there are no
// screens; without an X server (a Wayland session) there is no pointer position.
class LinuxScreens final : public Screens
{
public:
    LinuxScreens(const DisplayList& displays, PointerPosition& pointer);
    ~LinuxScreens() override;

    std::vector<Screen> screens() const override;
    std::optional<QPoint> pointerPosition() const override;

    // Whether an output name (RandR's or the compositor's) names the DRM connector ("card0-HDMI-A-1"):
    // equal to its kernel name ("HDMI-A-1"), or to the shorter form X drivers use ("HDMI-1").
    static bool outputMatchesConnector(const QString& output, const QString& connector);

private:
    const DisplayList& m_displays;
    PointerPosition& m_pointer;
    // The display number and EDID name of each output, as last matched; made again whenever the outputs
    // or their models change, so that a key press does not read every connector's EDID.
    mutable QStringList m_matchedOutputs;
    mutable std::vector<std::uint32_t> m_matchedNumbers;
    mutable std::vector<std::optional<QString>> m_matchedNames;
};

} // namespace Lumivane
