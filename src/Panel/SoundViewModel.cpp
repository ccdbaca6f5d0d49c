/*
 * Turns one snapshot of the sound state into the lists and texts that QML draws, and turns what
 * the user does there into signals. The snapshot is replaced as a whole by setState, which emits
 * changed; the getters then work their values out from it again, as nothing derived is cached.
 * Calls that name a device, stray or monitor look it up in the snapshot first and leave the
 * snapshot as it is. A request therefore shows in the views once its receiver hands in a new
 * state.
 */
#include "SoundViewModel.h"

#include "LevelSliderDrag.h"
#include "LevelSliderMath.h"
#include "LumivaneCore/SystemAudio.h"
#include "MenuSoundSection.h"
#include "MonitorSpeakersRow.h"
#include "SoundPaneNotes.h"
#include "StrayNote.h"

#include <QVariantMap>

namespace Lumivane {

SoundViewModel::SoundViewModel(bool inputInitiallyOpen, QObject* parent)
    : QObject(parent)
    , m_inputInitiallyOpen(inputInitiallyOpen)
{ }

void SoundViewModel::setState(State state)
{
    // An equal state must stop here: changed makes the views read every list again, and a refresh
    // often finds nothing new.
    if (state == m_state)
        return;
    m_state = std::move(state);
    Q_EMIT changed();
}

void SoundViewModel::setLocale(const QLocale& locale)
{
    // The locale is not part of State, so setState cannot announce it; the rows are built with it
    // and have to be read again.
    m_locale = locale;
    Q_EMIT changed();
}

// Fills outputs, inputs and strays and leaves the other fields at their defaults, so a caller that
// passes the result to setState must first add the monitors, speakers and move state it wants
// kept.
SoundViewModel::State SoundViewModel::read(Platform& platform)
{
    State state;
    state.outputs = SystemAudio::devices(platform, true);
    state.inputs = SystemAudio::devices(platform, false);
    // The outputs must be read before this, since the search for strays takes them as input.
    state.strays = StrayPlayback::find(
        state.outputs, SystemAudio::players(platform, true), SystemAudio::alertDevice(platform));
    return state;
}

AudioDeviceRow SoundViewModel::row(const AudioDevice& device, bool allowSlider) const
{
    std::optional<AudioDeviceRow::Monitor> monitor;
    // The map is keyed by output id alone, so isOutput is checked too: an input with the same
    // number must not get a monitor's values.
    if (const auto found = m_state.monitors.constFind(device.id);
        device.isOutput && found != m_state.monitors.constEnd())
        monitor = *found;
    return AudioDeviceRow::make(device, monitor, m_state.strays, allowSlider, m_locale);
}

QVariantList SoundViewModel::entries(const QList<AudioDevice>& devices, bool menu) const
{
    QVariantList list;
    for (const AudioDevice& device : devices) {
        // With menu set, the device in use may have a slider and the others may not; in the pane
        // each row may have one.
        const AudioDeviceRow shown = row(device, menu ? device.isActive : true);
        QVariantList notes;
        // The strays are the same for the whole system, so the row decides where they appear;
        // elsewhere notes stays an empty list.
        if (shown.showsStrayNotes) {
            for (const StrayPlayback& stray : m_state.strays) {
                notes.append(QVariantMap {
                    { QStringLiteral("id"), stray.id() },
                    { QStringLiteral("note"),
                        QVariant::fromValue(StrayNote::make(stray, m_state.unmoved, m_state.movingSound)) },
                });
            }
        }
        list.append(QVariantMap {
            { QStringLiteral("id"), device.id },
            { QStringLiteral("isOutput"), device.isOutput },
            { QStringLiteral("row"), QVariant::fromValue(shown) },
            { QStringLiteral("notes"), notes },
        });
    }
    return list;
}

QVariantList SoundViewModel::menuOutputs() const
{
    return entries(MenuSoundSection::shownOutputs(m_state.outputs), true);
}

QVariantList SoundViewModel::menuInputs() const
{
    return entries(m_state.inputs, true);
}

QVariantList SoundViewModel::paneOutputs() const
{
    return entries(m_state.outputs, false);
}

QVariantList SoundViewModel::paneInputs() const
{
    return entries(m_state.inputs, false);
}

QVariantList SoundViewModel::speakers() const
{
    QVariantList list;
    for (const SoundSpeakers& speakers : m_state.speakers) {
        // The key travels with the row because setSpeakersVolume and toggleSpeakersMute take it
        // back to name the monitor.
        list.append(QVariantMap {
            { QStringLiteral("key"), speakers.key },
            { QStringLiteral("row"),
                QVariant::fromValue(MonitorSpeakersRow::make(
                    speakers.screenName, speakers.identityName, speakers.volume, speakers.muted)) },
        });
    }
    return list;
}

QString SoundViewModel::moreLink() const
{
    return MenuSoundSection::moreLink(m_state.outputs);
}

QString SoundViewModel::outputNote() const
{
    return SoundPaneNotes::outputNote(m_state.outputs);
}

QString SoundViewModel::inputNote() const
{
    return SoundPaneNotes::inputNote(m_state.inputs);
}

QString SoundViewModel::activeInputName() const
{
    return MenuSoundSection::activeInputName(m_state.inputs);
}

// Searches one direction's list, since an id is looked up together with its direction. Returns a
// copy, so what a signal carries stays valid even if its receiver calls setState.
std::optional<AudioDevice> SoundViewModel::device(quint32 id, bool isOutput) const
{
    for (const AudioDevice& device : isOutput ? m_state.outputs : m_state.inputs) {
        if (device.id == id)
            return device;
    }
    return std::nullopt;
}

void SoundViewModel::makeActive(quint32 id, bool isOutput)
{
    // Asking for the device already in use does nothing.
    if (const auto found = device(id, isOutput); found && !found->isActive)
        Q_EMIT makeActiveRequested(*found);
}

void SoundViewModel::setVolume(quint32 id, bool isOutput, double value)
{
    if (const auto found = device(id, isOutput))
        Q_EMIT volumeRequested(*found, LevelSliderMath::clamped(value));
}

void SoundViewModel::toggleMute(quint32 id, bool isOutput)
{
    const auto found = device(id, isOutput);
    // The slider is allowed here whatever the view shows, so the answer depends on the device and
    // not on its place in the panel.
    if (found && row(*found, true).slider.hasSymbolAction)
        Q_EMIT muteToggleRequested(*found);
}

void SoundViewModel::moveHere(const QString& strayID)
{
    // Matches what StrayNote draws: no move starts while another runs, and a stray listed in
    // unmoved gets no second one.
    if (m_state.movingSound)
        return;
    for (const StrayPlayback& stray : std::as_const(m_state.strays)) {
        if (stray.id() == strayID && !m_state.unmoved.contains(strayID)) {
            Q_EMIT moveHereRequested(stray);
            // Leaving at once matters, because a receiver that calls setState replaces the list
            // this loop walks.
            return;
        }
    }
}

void SoundViewModel::setSpeakersVolume(const QString& key, double value)
{
    for (const SoundSpeakers& speakers : std::as_const(m_state.speakers)) {
        if (speakers.key == key) {
            Q_EMIT speakersVolumeRequested(key, LevelSliderMath::clamped(value));
            return;
        }
    }
}

void SoundViewModel::toggleSpeakersMute(const QString& key)
{
    for (const SoundSpeakers& speakers : std::as_const(m_state.speakers)) {
        if (speakers.key == key) {
            Q_EMIT speakersMuteToggleRequested(key);
            return;
        }
    }
}

void SoundViewModel::appeared()
{
    Q_EMIT refreshRequested();
}

QObject* SoundViewModel::newSliderDrag() const
{
    // Without a parent the QML engine owns it, and it goes with the slider that asked for it.
    return new LevelSliderDrag();
}

} // namespace Lumivane
