/*
 * Connects the application model to the sound view in both directions. Model signals schedule a
 * rebuild of the whole view state, while the view's requests are passed to the model's operations.
 * The feed keeps references to both, so they must outlive its use of them.
 */
#include "SoundViewFeed.h"

#include "AppModel/AppModel.h"
#include "Platform/StartTask.h"

#include <QPointer>

namespace Lumivane {

SoundViewFeed::SoundViewFeed(AppModel& model, SoundViewModel& view, QObject* parent)
    : QObject(parent)
    , m_model(model)
    , m_view(view)
{
    // A single-shot timer of zero interval fires once control is back in the event loop, so a
    // burst of model signals leads to one rebuild that reads the model after the burst.
    m_update.setSingleShot(true);
    m_update.setInterval(0);
    connect(&m_update, &QTimer::timeout, this, [this] { m_view.setState(stateOf(m_model)); });

    for (const auto signal : { &AppModel::outputsChanged, &AppModel::inputsChanged,
             &AppModel::systemOutputChanged, &AppModel::straysChanged, &AppModel::unmovedChanged,
             &AppModel::movingSoundChanged, &AppModel::rowsChanged, &AppModel::settingsChanged })
        connect(&model, signal, this, &SoundViewFeed::updateSoon);

    connect(&view, &SoundViewModel::makeActiveRequested, this,
        [this](const AudioDevice& device) { m_model.makeActive(device); });
    connect(&view, &SoundViewModel::volumeRequested, this,
        [this](const AudioDevice& device, double value) { m_model.setVolume(value, device); });
    connect(&view, &SoundViewModel::muteToggleRequested, this,
        [this](const AudioDevice& device) { m_model.toggleMute(device); });
    connect(&view, &SoundViewModel::moveHereRequested, this, [this](const StrayPlayback& stray) {
        // The task holds its own copy of the stray and a QPointer, which turns null if the model
        // is destroyed, so the check must come before the call.
        startTask(&m_model, [model = QPointer<AppModel>(&m_model), stray]() -> QCoro::Task<> {
            if (model)
                co_await model->moveHere(stray);
        });
    });
    connect(&view, &SoundViewModel::speakersVolumeRequested, this, [this](const QString& key, double value) {
        m_model.drag(PresetLevel::volume, value, key, true, false);
    });
    connect(&view, &SoundViewModel::speakersMuteToggleRequested, this,
        [this](const QString& key) { m_model.startToggleMute(key); });
    connect(&view, &SoundViewModel::refreshRequested, this, [this] { m_model.refreshAudio(); });

    // Fills the view at once, without waiting for a first model signal.
    m_view.setState(stateOf(m_model));
}

SoundViewModel::State SoundViewFeed::stateOf(const AppModel& model)
{
    SoundViewModel::State state;
    state.outputs = model.outputs();
    state.inputs = model.inputs();
    state.strays = model.strays();
    state.unmoved = model.unmoved();
    state.movingSound = model.movingSound();
    for (const AudioDevice& output : std::as_const(state.outputs)) {
        // Only outputs that the model matches to a monitor get an entry, keyed by the output's id;
        // the others are absent from the map.
        if (const std::optional<DisplayRow> row = model.monitor(output))
            state.monitors.insert(output.id, { row->volume, model.isMuted(*row) });
    }
    for (const DisplayRow& row : model.speakersWithoutOutput())
        state.speakers.append(
            { row.id(), row.screenName, row.identity.name, row.volume, model.isMuted(row) });
    return state;
}

void SoundViewFeed::updateSoon()
{
    // Starting a timer that is already pending restarts it, so repeated calls still end in a
    // single timeout.
    m_update.start();
}

} // namespace Lumivane
