#pragma once

#include <QObject>
#include <optional>

class QWindow;

namespace Lumivane {

// Whether the application shows in the desktop's taskbar, the counterpart of a Dock icon: its windows
// carry the window manager's skip-taskbar state while it should not. Only X11 lets an application ask
// for that; elsewhere the windows show as the compositor decides. Main thread.
class DockPresence final : public QObject
{
    Q_OBJECT

public:
    explicit DockPresence(QObject* parent = nullptr);

    // Acts only when the wish changes: marks every window, then brings forward the first visible one.
    void apply(bool show);
    std::optional<bool> shown() const { return m_shown; }
    // Marks a window about to open as the wish says.
    void decorate(QWindow* window) const;

    static void setSkipTaskbar(QWindow* window, bool skip);

private:
    std::optional<bool> m_shown;
};

} // namespace Lumivane
