#pragma once

#include "Platform/Clock.h"

#include <QObject>
#include <chrono>
#include <cstdint>

namespace Lumivane {

// When the on-screen display is up, fading or gone. A show puts the window on screen and makes the card
// visible, then hides it after the given seconds; hiding fades the card and takes the window off screen
// once the fade is over, unless a show came in the meantime. Only the newest show's hide acts. Waits go
// through the clock. Main thread only.
class OnScreenDisplayTiming : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool visible READ isVisible NOTIFY visibleChanged)
    Q_PROPERTY(bool onScreen READ isOnScreen NOTIFY onScreenChanged)

public:
    // How long the card takes to fade before its window goes.
    static constexpr std::chrono::milliseconds fadeTime { 260 };

    explicit OnScreenDisplayTiming(Clock& clock, QObject* parent = nullptr);

    // Puts the window on screen, makes the card visible and hides it after `seconds` (at once, after the
    // caller returns, for 0 or less).
    void show(double seconds);
    // Starts the fade; the window goes after the fade time unless a show makes the card visible again.
    void dismiss();

    // The card is shown (true) or fading out or gone (false).
    bool isVisible() const { return m_visible; }
    // The window is on screen (the card may be fading).
    bool isOnScreen() const { return m_onScreen; }

Q_SIGNALS:
    void visibleChanged();
    void onScreenChanged();

private:
    void setVisible(bool visible);
    void setOnScreen(bool onScreen);

    Clock& m_clock;
    bool m_visible = false;
    bool m_onScreen = false;
    // Each show makes the hide it starts the only one that may act.
    std::uint64_t m_showGeneration = 0;
};

} // namespace Lumivane
