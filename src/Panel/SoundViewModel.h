#pragma once

#include "AudioDeviceRow.h"
#include "LumivaneCore/AudioDevice.h"
#include "LumivaneCore/StrayPlayback.h"

#include <QHash>
#include <QList>
#include <QLocale>
#include <QObject>
#include <QSet>
#include <QString>
#include <QVariantList>
#include <optional>

namespace Lumivane {

class Platform;

// The speakers of a monitor that no sound output stands for, as the model has them.
struct SoundSpeakers
{
    // The display's key: where its volume and mute go.
    QString key;
    std::optional<QString> screenName;
    QString identityName;
    std::optional<double> volume;
    bool muted = false;

    friend bool operator==(const SoundSpeakers&, const SoundSpeakers&) = default;
};

// What the sound views (the panel's sound section and the Settings window's sound pane) draw, worked
// out from the sound state the model publishes, and the requests they make, as signals for the model.
// Main thread only.
class SoundViewModel : public QObject
{
    Q_OBJECT
    // Each entry: { id, isOutput, row (AudioDeviceRow), notes: [{ id, note (StrayNote) }] }.
    Q_PROPERTY(QVariantList menuOutputs READ menuOutputs NOTIFY changed)
    Q_PROPERTY(QVariantList menuInputs READ menuInputs NOTIFY changed)
    Q_PROPERTY(QVariantList paneOutputs READ paneOutputs NOTIFY changed)
    Q_PROPERTY(QVariantList paneInputs READ paneInputs NOTIFY changed)
    // Each entry: { key, row (MonitorSpeakersRow) }.
    Q_PROPERTY(QVariantList speakers READ speakers NOTIFY changed)
    Q_PROPERTY(QString moreLink READ moreLink NOTIFY changed)
    Q_PROPERTY(QString outputNote READ outputNote NOTIFY changed)
    Q_PROPERTY(QString inputNote READ inputNote NOTIFY changed)
    Q_PROPERTY(bool hasInputs READ hasInputs NOTIFY changed)
    Q_PROPERTY(QString activeInputName READ activeInputName NOTIFY changed)
    Q_PROPERTY(bool inputInitiallyOpen READ inputInitiallyOpen CONSTANT)

public:
    struct State
    {
        QList<AudioDevice> outputs {};
        QList<AudioDevice> inputs {};
        QList<StrayPlayback> strays {};
        // Strays that kept playing where they were after a move.
        QSet<QString> unmoved {};
        bool movingSound = false;
        // The monitors that outputs stand for, by output id.
        QHash<quint32, AudioDeviceRow::Monitor> monitors {};
        QList<SoundSpeakers> speakers {};

        friend bool operator==(const State&, const State&) = default;
    };

    // `inputInitiallyOpen`: the panel's input list starts unfolded (a launch switch asks for it).
    explicit SoundViewModel(bool inputInitiallyOpen = false, QObject* parent = nullptr);

    const State& state() const { return m_state; }
    // Tells the views only when the state differs from the one they show.
    void setState(State state);
    void setLocale(const QLocale& locale);

    // The system's devices and stray playback as they are now, without monitors.
    static State read(Platform& platform);

    QVariantList menuOutputs() const;
    QVariantList menuInputs() const;
    QVariantList paneOutputs() const;
    QVariantList paneInputs() const;
    QVariantList speakers() const;
    QString moreLink() const;
    QString outputNote() const;
    QString inputNote() const;
    bool hasInputs() const { return !m_state.inputs.isEmpty(); }
    QString activeInputName() const;
    bool inputInitiallyOpen() const { return m_inputInitiallyOpen; }

    // The row of a device: in the panel only the device in use shows a slider; in the pane every one may.
    AudioDeviceRow row(const AudioDevice& device, bool allowSlider) const;

    // What the views ask for. Unknown ids are ignored.
    Q_INVOKABLE void makeActive(quint32 id, bool isOutput);
    Q_INVOKABLE void setVolume(quint32 id, bool isOutput, double value);
    Q_INVOKABLE void toggleMute(quint32 id, bool isOutput);
    Q_INVOKABLE void moveHere(const QString& strayID);
    Q_INVOKABLE void setSpeakersVolume(const QString& key, double value);
    Q_INVOKABLE void toggleSpeakersMute(const QString& key);
    // A sound view came on screen.
    Q_INVOKABLE void appeared();

    // The state of one level slider, owned by the caller.
    Q_INVOKABLE QObject* newSliderDrag() const;

Q_SIGNALS:
    void changed();
    void makeActiveRequested(const Lumivane::AudioDevice& device);
    void volumeRequested(const Lumivane::AudioDevice& device, double value);
    void muteToggleRequested(const Lumivane::AudioDevice& device);
    void moveHereRequested(const Lumivane::StrayPlayback& stray);
    void speakersVolumeRequested(const QString& key, double value);
    void speakersMuteToggleRequested(const QString& key);
    void refreshRequested();

private:
    QVariantList entries(const QList<AudioDevice>& devices, bool menu) const;
    std::optional<AudioDevice> device(quint32 id, bool isOutput) const;

    State m_state;
    QLocale m_locale;
    bool m_inputInitiallyOpen = false;
};

} // namespace Lumivane
