#pragma once

#include "AppModel/HUD.h"
#include "AppModel/ScreenFrame.h"
#include "OnScreenDisplayTiming.h"
#include "Platform/Clock.h"
#include "Platform/Screens.h"

#include <QList>
#include <QObject>
#include <QRegion>
#include <QSize>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QQuickView;
class QQuickWindow;

namespace Lumivane {

// The on-screen display: one borderless, see-through window above everything that takes neither the
// pointer nor the keyboard, made at the first show and reused, placed near the bottom of the screen of
// the display it reports (on Wayland the compositor places it). The window is as large as the card it
// draws, and where no compositor runs it has the card's shape, so that nothing but the card shows. It
// draws HUDView.qml, which reads the card from this object. Main thread only.
class OnScreenDisplayWindow : public QObject, public HUD
{
    Q_OBJECT
    Q_PROPERTY(bool hasReading READ hasReading NOTIFY readingChanged)
    Q_PROPERTY(QString symbol READ symbol NOTIFY readingChanged)
    Q_PROPERTY(QString displayName READ displayName NOTIFY readingChanged)
    Q_PROPERTY(QString caption READ caption NOTIFY readingChanged)
    Q_PROPERTY(QString problem READ problem NOTIFY readingChanged)
    Q_PROPERTY(int litSegments READ litSegments NOTIFY readingChanged)
    Q_PROPERTY(int segments READ segments CONSTANT)
    Q_PROPERTY(bool cardVisible READ isCardVisible NOTIFY cardVisibleChanged)
    Q_PROPERTY(bool composited READ isComposited NOTIFY compositedChanged)

public:
    // The desktop's screens as a window placed on them sees them, read at each show.
    using ScreenSource = std::function<QList<ScreenFrame>()>;

    OnScreenDisplayWindow(Clock& clock, ScreenSource screens, QObject* parent = nullptr);
    ~OnScreenDisplayWindow() override;

    void show(const HUDReading& reading, std::uint32_t displayID, double seconds) override;

    const std::optional<HUDReading>& reading() const { return m_reading; }
    bool hasReading() const { return m_reading.has_value(); }
    // The reading's symbol, or a general one where the icon set has no drawing for it.
    QString symbol() const;
    QString displayName() const;
    // Empty when the reading has none.
    QString caption() const;
    QString problem() const;
    int litSegments() const;
    static int segments();
    bool isCardVisible() const { return m_timing.isVisible(); }
    // Whether a compositor draws the window's see-through parts as see-through, as of the last show.
    bool isComposited() const { return m_composited; }

    // None until the first show.
    QQuickWindow* window() const;
    // Errors from loading the card's view; empty when it loaded.
    QString loadErrors() const { return m_loadErrors; }

    // Above everything, no frame, no focus, the pointer goes through; a tool-tip window on X11 (not
    // managed, so on every workspace and over full-screen windows), a tool window on Wayland, where a
    // tool tip needs a parent.
    static Qt::WindowFlags windowFlags(bool wayland);
    // The platform's screens in a window's coordinates: each matched to the desktop screen of its name,
    // else its frame scaled to the main screen's pixel ratio; with the desktop's main screen when none
    // of them is main.
    static QList<ScreenFrame> framesOf(const std::vector<Screen>& screens);
    // The card's outline in whole pixels, its rounded corners cut away.
    static QRegion cardShape(const QSize& card);
    // Whether a compositor runs: on X11 the owner of the screen's compositing selection says so; any
    // other platform composites.
    static bool compositorRuns();

Q_SIGNALS:
    void readingChanged();
    void cardVisibleChanged();
    void compositedChanged();

private:
    void makeWindow();
    // Sizes the window to the card, places it with its bottom edge where the screen puts it, and
    // shapes it where no compositor runs.
    void fit();
    void updateOnScreen();

    OnScreenDisplayTiming m_timing;
    ScreenSource m_screens;
    std::optional<HUDReading> m_reading;
    std::unique_ptr<QQuickView> m_window;
    QString m_loadErrors;
    std::uint32_t m_displayID = 0;
    bool m_composited = true;
};

} // namespace Lumivane
