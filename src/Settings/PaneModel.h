#pragma once

#include <QObject>

namespace Lumivane {

// What one Settings pane decides, for as long as the pane is on the page: the window makes it when the
// pane is chosen and drops it when another pane is chosen or the window closes, so its state starts
// afresh at every visit.
class PaneModel : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // The pane came on screen.
    virtual void appear() { }
    // The pane is leaving the screen: another pane was chosen, or the window closes.
    virtual void disappear() { }
};

} // namespace Lumivane
