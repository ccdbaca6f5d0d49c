/*
 * Checks the model that turns a snapshot of sound devices, monitor speakers and stray players into
 * lists for a short menu and a full pane, and turns view actions into request signals. Tests push
 * a State through setState, then read the lists back as variant maps holding an id or key and a
 * row object. Actions go the other way: the model looks up the device, speakers or stray in its
 * current state and emits a request only if the action applies. State must therefore be set before
 * an action can have an effect.
 */
#include "Panel/SoundViewModel.h"

#include "Panel/MonitorSpeakersRow.h"
#include "Panel/StrayNote.h"

#include <gtest/gtest.h>

using namespace Lumivane;

namespace {

// A device without a volume of its own also cannot be muted here, so passing std::nullopt gives an
// output that offers neither control.
AudioDevice output(quint32 id, std::optional<double> volume = 0.5, bool active = false)
{
    AudioDevice device;
    device.id = id;
    device.name = QStringLiteral("Output %1").arg(id);
    device.volume = volume;
    device.canMute = volume.has_value();
    device.isActive = active;
    return device;
}

// Starts from an output so the two differ only in direction and name; the volume is always 0.5,
// which leaves the active flag to decide about sliders in the menu.
AudioDevice input(quint32 id, bool active)
{
    AudioDevice device = output(id, 0.5, active);
    device.isOutput = false;
    device.name = QStringLiteral("Input %1").arg(id);
    return device;
}

QList<quint32> ids(const QVariantList& entries)
{
    QList<quint32> list;
    for (const QVariant& entry : entries)
        list.append(entry.toMap().value(QStringLiteral("id")).toUInt());
    return list;
}

// Reads the flag from the row object stored in each entry, in list order, so a result can be
// compared position by position with the ids.
QList<bool> sliders(const QVariantList& entries)
{
    QList<bool> list;
    for (const QVariant& entry : entries)
        list.append(entry.toMap().value(QStringLiteral("row")).value<AudioDeviceRow>().showsSlider);
    return list;
}

} // namespace

TEST(SoundViewModelTest, PanelAndPaneLists)
{
    // The menu holds the active output plus at most three others, in their original order, and
    // only the active one gets a slider. With output 4 of five active, 1, 2 and 3 are the others
    // and 5 is left for the link. With none active, four outputs show just three, so one is again
    // left over.
    const struct
    {
        const char* name;
        QList<AudioDevice> outputs;
        QList<quint32> menu;
        QList<bool> menuSliders;
        QString more;
    } cases[] = {
        { "fourth of five active", { output(1), output(2), output(3), output(4, 0.5, true), output(5) },
            { 1, 2, 3, 4 }, { false, false, false, true }, QStringLiteral("1 more in Sound Settings…") },
        { "four, none active", { output(1), output(2), output(3), output(4) }, { 1, 2, 3 },
            { false, false, false }, QStringLiteral("1 more in Sound Settings…") },
        { "three others", { output(1, 0.5, true), output(2), output(3), output(4) }, { 1, 2, 3, 4 },
            { true, false, false, false }, QString() },
        { "none", {}, {}, {}, QString() },
    };
    for (const auto& check : cases) {
        SoundViewModel sound;
        sound.setState({ .outputs = check.outputs });
        EXPECT_EQ(ids(sound.menuOutputs()), check.menu) << check.name;
        EXPECT_EQ(sliders(sound.menuOutputs()), check.menuSliders) << check.name;
        EXPECT_EQ(sound.moreLink(), check.more) << check.name;
        EXPECT_EQ(ids(sound.paneOutputs()).size(), check.outputs.size()) << check.name;
        // An empty list contains no false either, so the case without outputs passes here; the
        // size check above is what catches missing rows.
        EXPECT_FALSE(sliders(sound.paneOutputs()).contains(false))
            << check.name << ": every pane row has a slider";
        EXPECT_EQ(
            sound.outputNote(), check.outputs.isEmpty() ? QStringLiteral("No sound output.") : QString());
    }
}

TEST(SoundViewModelTest, InputsAndSpeakers)
{
    SoundViewModel sound(true);
    EXPECT_TRUE(sound.inputInitiallyOpen());
    EXPECT_FALSE(sound.hasInputs());
    EXPECT_EQ(sound.inputNote(), QStringLiteral("No microphone."));

    // The speakers are muted while their volume is still 0.3, so the "Muted" label below must come
    // from the mute flag and not from a zero level.
    sound.setState({ .inputs = { input(7, false), input(8, true) },
        .speakers
        = { { QStringLiteral("display-1"), std::nullopt, QStringLiteral("Projector"), 0.3, true } } });
    EXPECT_TRUE(sound.hasInputs());
    EXPECT_EQ(sound.activeInputName(), QStringLiteral("Input 8"));
    EXPECT_EQ(sliders(sound.menuInputs()), (QList<bool> { false, true }));
    EXPECT_EQ(sliders(sound.paneInputs()), (QList<bool> { true, true }));

    const QVariantMap speakers = sound.speakers().value(0).toMap();
    EXPECT_EQ(speakers.value(QStringLiteral("key")).toString(), QStringLiteral("display-1"));
    const MonitorSpeakersRow row = speakers.value(QStringLiteral("row")).value<MonitorSpeakersRow>();
    EXPECT_EQ(row.heading, QStringLiteral("Projector speakers"));
    EXPECT_EQ(row.slider.label, QStringLiteral("Muted"));
}

TEST(SoundViewModelTest, AMonitorsOutputShowsTheMonitorsVolume)
{
    SoundViewModel sound;
    SoundViewModel::State state { .outputs = { output(1, std::nullopt, true), output(2, std::nullopt) } };
    // The map is keyed by output id. Output 1 has no volume of its own and takes 0.4 from its
    // monitor, which is enough for a slider; output 2 has no entry and falls back to the text
    // aside.
    state.monitors.insert(1, { 0.4, false });
    sound.setState(state);
    const AudioDeviceRow monitor = sound.row(state.outputs[0], true);
    EXPECT_TRUE(monitor.showsSlider);
    EXPECT_DOUBLE_EQ(monitor.slider.value, 0.4);
    EXPECT_EQ(sound.row(state.outputs[1], true).aside, QStringLiteral("handled by the device"));
}

TEST(SoundViewModelTest, StrayNotesUnderTheActiveOutputOnly)
{
    SoundViewModel sound;
    const StrayPlayback stray { AudioPlayer { 42, {}, QStringLiteral("player") }, 1,
        QStringLiteral("Output 1") };
    // The player sits on output 1 but output 2 is active, so the note belongs under output 2,
    // where the sound was expected. A move already running keeps the note visible but disables its
    // button.
    sound.setState(
        { .outputs = { output(1), output(2, 0.5, true) }, .strays = { stray }, .movingSound = true });
    const QVariantList entries = sound.paneOutputs();
    EXPECT_TRUE(entries[0].toMap().value(QStringLiteral("notes")).toList().isEmpty());
    const QVariantList notes = entries[1].toMap().value(QStringLiteral("notes")).toList();
    // Stops the test here if the note is missing, since the lines below index into the list.
    ASSERT_EQ(notes.size(), 1);
    EXPECT_EQ(notes[0].toMap().value(QStringLiteral("id")).toString(), stray.id());
    const StrayNote note = notes[0].toMap().value(QStringLiteral("note")).value<StrayNote>();
    EXPECT_EQ(note.text, QStringLiteral("Player is playing on Output 1, not here."));
    EXPECT_FALSE(note.moveEnabled);
}

TEST(SoundViewModelTest, RequestsGoOutOnlyForWhatTheViewsOffer)
{
    SoundViewModel sound;
    const StrayPlayback stray { AudioPlayer { 42, {}, QStringLiteral("player") }, 1,
        QStringLiteral("Output 1") };
    SoundViewModel::State state { .outputs = { output(1), output(2, 0.5, true), output(3, std::nullopt) },
        .strays = { stray },
        .speakers
        = { { QStringLiteral("display-1"), std::nullopt, QStringLiteral("Projector"), 0.3, false } } };
    sound.setState(state);
    QList<quint32> active;
    QList<double> volume;
    int mute = 0;
    int move = 0;
    int speakersVolume = 0;
    int speakersMute = 0;
    // These connections have no receiver object, so the lambdas run directly while the signal is
    // emitted. The counters can be checked right after each call, without an event loop.
    QObject::connect(&sound, &SoundViewModel::makeActiveRequested,
        [&](const AudioDevice& device) { active.append(device.id); });
    QObject::connect(&sound, &SoundViewModel::volumeRequested,
        [&](const AudioDevice&, double value) { volume.append(value); });
    QObject::connect(&sound, &SoundViewModel::muteToggleRequested, [&] { ++mute; });
    QObject::connect(&sound, &SoundViewModel::moveHereRequested, [&] { ++move; });
    QObject::connect(&sound, &SoundViewModel::speakersVolumeRequested, [&] { ++speakersVolume; });
    QObject::connect(&sound, &SoundViewModel::speakersMuteToggleRequested, [&] { ++speakersMute; });

    sound.makeActive(1, true);
    sound.makeActive(2, true); // already in use
    sound.makeActive(1, false); // no such input
    EXPECT_EQ(active, QList<quint32> { 1 });

    // An out-of-range level is limited before the request goes out: 1.4 is sent as 1.0, not
    // dropped.
    sound.setVolume(1, true, 1.4);
    EXPECT_EQ(volume, QList<double> { 1.0 }) << "clamped";

    sound.toggleMute(1, true);
    sound.toggleMute(3, true); // cannot be muted and stands for no monitor
    EXPECT_EQ(mute, 1);

    sound.moveHere(stray.id());
    // An id that matches no current stray is ignored, so the count stays at 1.
    sound.moveHere(QStringLiteral("1-1"));
    EXPECT_EQ(move, 1);
    // Only this flag changes; the stray is still listed, so the refused second move can be put
    // down to the move in progress.
    state.movingSound = true;
    sound.setState(state);
    sound.moveHere(stray.id());
    EXPECT_EQ(move, 1) << "one move at a time";

    sound.setSpeakersVolume(QStringLiteral("display-1"), 0.6);
    // No speakers have this key, so just the call before it is counted.
    sound.setSpeakersVolume(QStringLiteral("display-9"), 0.6);
    sound.toggleSpeakersMute(QStringLiteral("display-1"));
    EXPECT_EQ(speakersVolume, 1);
    EXPECT_EQ(speakersMute, 1);
}
