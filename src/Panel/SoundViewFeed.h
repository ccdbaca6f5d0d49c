#pragma once

#include "SoundViewModel.h"

#include <QObject>
#include <QTimer>

namespace Lumivane {

class AppModel;

// Keeps the sound views' model drawn from the app model's sound state and hands what the views ask for
// to the app model. Main thread only; the app model and the view model outlive it.
class SoundViewFeed : public QObject
{
    Q_OBJECT

public:
    SoundViewFeed(AppModel& model, SoundViewModel& view, QObject* parent = nullptr);

    // The sound state the views draw, as the model has it now.
    static SoundViewModel::State stateOf(const AppModel& model);

private:
    // Several of the model's lists change together; the views redraw once for all of them.
    void updateSoon();

    AppModel& m_model;
    SoundViewModel& m_view;
    QTimer m_update;
};

} // namespace Lumivane
