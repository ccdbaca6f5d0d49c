/*
 * Checks the values that sound views show: rows for audio devices, rows for monitor speakers, and
 * notes about programs playing on another output. The helpers build devices and stray playbacks,
 * the static make functions turn them into plain rows, and the tables compare the resulting
 * fields. Device rows and monitor speaker rows both carry a SoundSlider, so muting and clamping
 * are checked for each. The last test reads a row through Qt's meta-object system, by property
 * name.
 */
#include "Panel/AudioDeviceRow.h"

#include "Panel/MonitorSpeakersRow.h"
#include "Panel/StrayNote.h"

#include <QMetaProperty>
#include <gtest/gtest.h>
#include <limits>

using namespace Lumivane;

namespace {

// Sets neither isOutput, isAlive nor muted. The tables rely on their defaults meaning a connected,
// unmuted output.
AudioDevice output(quint32 id, const QString& name, std::optional<double> volume, bool active = false)
{
    AudioDevice device;
    device.id = id;
    device.name = name;
    device.volume = volume;
    device.canMute = true;
    device.isActive = active;
    return device;
}

// Builds on output(), then flips the direction. The device is in use from the start, so a case
// that needs an idle input has to clear isActive itself.
AudioDevice input(quint32 id, const QString& name, std::optional<double> level, bool muted = false)
{
    AudioDevice device = output(id, name, level, true);
    device.isOutput = false;
    device.muted = muted;
    return device;
}

// Takes the device by value, so a case can alter one field inside the table without touching
// anything shared.
template<typename Change>
AudioDevice with(AudioDevice device, Change change)
{
    change(device);
    return device;
}

StrayPlayback stray(qint32 pid, const QString& app, quint32 device, const QString& deviceName)
{
    return { AudioPlayer { pid, {}, app }, device, deviceName };
}

// Fixed so that joined program names, such as "Music and Firefox", don't depend on the locale of
// the machine running the tests.
const QLocale english(QLocale::English, QLocale::UnitedStates);
// Both play on device 73. A case sees them as its own strays only if its device has that id: 73
// lists them, 74 does not.
const QList<StrayPlayback> twoOnHeadphones
    = { stray(812, QStringLiteral("Music"), 73, QStringLiteral("Headphones")),
          stray(900, QStringLiteral("Firefox"), 73, QStringLiteral("Headphones")) };
// Level first, then mute. The two differ only in the mute flag, so any change in the row comes
// from that.
const AudioDeviceRow::Monitor monitorAt60 { 0.6, false };
const AudioDeviceRow::Monitor monitorMuted { 0.6, true };

} // namespace

TEST(AudioDeviceRow, AsideAndSlider)
{
    // Inputs come first, then the expected row. For the aside, a missing device wins over strays,
    // and strays win over "handled by the device": dead output 73 with two strays and no volume
    // reads "not connected". Strays are named only on an output that is not in use.
    const struct
    {
        const char* name;
        AudioDevice device;
        // When set, it replaces the device's own volume and mute. A device at 0.9 and unmuted,
        // with a monitor muted at 0.6, shows "Muted" and 0.
        std::optional<AudioDeviceRow::Monitor> monitor;
        QList<StrayPlayback> strays;
        // Permission alone is not enough: the slider also needs a device volume or a monitor. A
        // monitor without a level still gets one, just with no value.
        bool allowSlider;
        QString aside;
        bool showsSlider;
        QString symbol;
        QString label;
        // Muting makes the value known even if no volume was reported: the muted S/PDIF output has
        // a value of 0, the unmuted one has none.
        bool hasValue;
        // Limited to full, so a volume of 1.5 shows as 1. Rows without a value expect 0 here.
        double value;
        // True if the device can mute or a monitor backs the row. The label below is filled in
        // either way, so the view has to go by this flag.
        bool hasSymbolAction;
        QString symbolActionLabel;
    } cases[] = {
        { "active output", output(70, "Speakers", 0.4, true), {}, {}, false, "", false, "speaker.wave.2",
            "Volume", true, 0.4, true, "Mute Speakers" },
        { "slider where allowed", output(70, "Speakers", 0.4, true), {}, {}, true, "", true, "speaker.wave.2",
            "Volume", true, 0.4, true, "Mute Speakers" },
        { "missing device wins over strays and a missing volume",
            with(output(73, "Headphones", std::nullopt), [](AudioDevice& d) { d.isAlive = false; }), {},
            twoOnHeadphones, true, "not connected", false, "speaker.wave.2", "Volume", false, 0, true,
            "Mute Headphones" },
        { "missing device wins over being in use",
            with(output(70, "Speakers", 0.4, true), [](AudioDevice& d) { d.isAlive = false; }), {}, {}, true,
            "not connected", true, "speaker.wave.2", "Volume", true, 0.4, true, "Mute Speakers" },
        { "programs stuck on an output not in use", output(73, "Headphones", 0.3), {}, twoOnHeadphones, true,
            "Music and Firefox playing here", true, "speaker.wave.2", "Volume", true, 0.3, true,
            "Mute Headphones" },
        { "strays only count on their own output", output(74, "Dock", 0.3), {}, twoOnHeadphones, true, "",
            true, "speaker.wave.2", "Volume", true, 0.3, true, "Mute Dock" },
        { "the output in use never lists them", output(73, "Headphones", 0.3, true), {}, twoOnHeadphones,
            true, "", true, "speaker.wave.2", "Volume", true, 0.3, true, "Mute Headphones" },
        { "no volume and no monitor", output(75, "S/PDIF", std::nullopt, true), {}, {}, true,
            "handled by the device", false, "speaker.wave.2", "Volume", false, 0, true, "Mute S/PDIF" },
        { "monitor-backed row takes the monitor's level",
            with(output(76, "DELL U2723QE", std::nullopt, true), [](AudioDevice& d) { d.canMute = false; }),
            monitorAt60, {}, true, "", true, "speaker.wave.2", "Volume", true, 0.6, true,
            "Mute DELL U2723QE" },
        { "monitor-backed row follows the monitor's mute, not the device's",
            with(output(76, "DELL U2723QE", 0.9), [](AudioDevice& d) { d.muted = false; }), monitorMuted, {},
            true, "", true, "speaker.slash", "Muted", true, 0, true, "Unmute DELL U2723QE" },
        { "monitor without a level", output(76, "DELL U2723QE", std::nullopt),
            AudioDeviceRow::Monitor { std::nullopt, false }, {}, true, "", true, "speaker.wave.2", "Volume",
            false, 0, true, "Mute DELL U2723QE" },
        { "muted output shows a known zero",
            with(output(70, "Speakers", 0.4, true), [](AudioDevice& d) { d.muted = true; }), {}, {}, true, "",
            true, "speaker.slash", "Muted", true, 0, true, "Unmute Speakers" },
        { "muted output without a volume",
            with(output(75, "S/PDIF", std::nullopt, true), [](AudioDevice& d) { d.muted = true; }), {}, {},
            true, "handled by the device", false, "speaker.slash", "Muted", true, 0, true, "Unmute S/PDIF" },
        { "cannot mute: plain symbol",
            with(output(70, "Speakers", 0.4, true), [](AudioDevice& d) { d.canMute = false; }), {}, {}, true,
            "", true, "speaker.wave.2", "Volume", true, 0.4, false, "Mute Speakers" },
        { "turned up past full shows full", output(70, "Speakers", 1.5, true), {}, {}, true, "", true,
            "speaker.wave.2", "Volume", true, 1, true, "Mute Speakers" },
        { "input", input(80, "Microphone", 0.7), {}, {}, true, "", true, "mic", "Level", true, 0.7, true,
            "Mute Microphone" },
        { "muted input", input(80, "Microphone", 0.7, true), {}, {}, true, "", true, "mic.slash", "Muted",
            true, 0, true, "Unmute Microphone" },
        { "an input never lists strays",
            with(input(73, "Headset", 0.7), [](AudioDevice& d) { d.isActive = false; }), {}, twoOnHeadphones,
            true, "", true, "mic", "Level", true, 0.7, true, "Mute Headset" },
    };
    for (const auto& c : cases) {
        const AudioDeviceRow row
            = AudioDeviceRow::make(c.device, c.monitor, c.strays, c.allowSlider, english);
        EXPECT_EQ(row.aside, c.aside) << c.name;
        EXPECT_EQ(row.showsSlider, c.showsSlider) << c.name;
        EXPECT_EQ(row.slider.symbol, c.symbol) << c.name;
        EXPECT_EQ(row.slider.label, c.label) << c.name;
        EXPECT_EQ(row.slider.hasValue, c.hasValue) << c.name;
        // Allows for rounding in the last few bits, where a plain equality check would not.
        EXPECT_DOUBLE_EQ(row.slider.value, c.value) << c.name;
        EXPECT_EQ(row.slider.hasSymbolAction, c.hasSymbolAction) << c.name;
        EXPECT_EQ(row.slider.symbolActionLabel, c.symbolActionLabel) << c.name;
    }
}

TEST(AudioDeviceRow, LineOfTheDeviceInUseAndOfAnother)
{
    // No strays are passed, so there is no list to join and the locale argument can be left out.
    const AudioDeviceRow inUse = AudioDeviceRow::make(output(70, "Speakers", 0.4, true), {}, {}, true);
    EXPECT_EQ(inUse.name, "Speakers");
    EXPECT_TRUE(inUse.active);
    EXPECT_EQ(inUse.activeMark, "largecircle.fill.circle");
    EXPECT_EQ(inUse.tooltip, "In use");
    EXPECT_FALSE(inUse.makesActiveOnClick);
    // True although the stray list is empty: the flag says that this row is the place for notes,
    // not that there are any.
    EXPECT_TRUE(inUse.showsStrayNotes);
    EXPECT_TRUE(inUse.slider.accentTint);
    EXPECT_EQ(inUse.slider.accessibilityName, "Speakers volume");

    const AudioDeviceRow other = AudioDeviceRow::make(output(73, "Headphones", 0.3), {}, {}, true);
    EXPECT_FALSE(other.active);
    EXPECT_EQ(other.activeMark, "circle");
    EXPECT_EQ(other.tooltip, "Use Headphones");
    EXPECT_TRUE(other.makesActiveOnClick);
    EXPECT_FALSE(other.showsStrayNotes);
    EXPECT_FALSE(other.slider.accentTint);

    // This input is in use as well, which shows that being active is not enough to get notes; it
    // must also be an output.
    const AudioDeviceRow microphone = AudioDeviceRow::make(input(80, "Microphone", 0.7), {}, {}, true);
    EXPECT_FALSE(microphone.showsStrayNotes) << "only the output in use has notes";
    EXPECT_EQ(microphone.slider.accessibilityName, "Microphone level");
    // Compared with the device's own symbol instead of a literal, so the row only has to pass it
    // on.
    EXPECT_EQ(microphone.symbol, input(80, "Microphone", 0.7).symbol());
}

TEST(AudioDeviceRow, ProgramNamesJoinAsTheLocaleJoinsLists)
{
    // A copy, so the shared list keeps its two entries for the other tests.
    QList<StrayPlayback> three = twoOnHeadphones;
    three.append(stray(950, QStringLiteral("mpv"), 73, QStringLiteral("Headphones")));
    const AudioDevice headphones = output(73, "Headphones", 0.3);
    // The expected text is built with the same Qt call for each locale, so it follows Qt's own
    // rules, such as whether a comma stands before the last name. Only the list is localised; "
    // playing here" stays English.
    for (const QLocale& locale : { english, QLocale(QLocale::German, QLocale::Germany) }) {
        EXPECT_EQ(AudioDeviceRow::make(headphones, {}, three, true, locale).aside,
            locale.createSeparatedList({ "Music", "Firefox", "mpv" }) + " playing here");
    }
    // Written out as a literal, so that one result is pinned without going through
    // createSeparatedList.
    EXPECT_EQ(
        AudioDeviceRow::make(headphones, {}, three, true, QLocale(QLocale::German, QLocale::Germany)).aside,
        "Music, Firefox und mpv playing here");
    // A single name has to come out with no separator or joining word.
    EXPECT_EQ(AudioDeviceRow::make(headphones, {}, twoOnHeadphones.mid(0, 1), true, english).aside,
        "Music playing here");
}

TEST(StrayNote, TextAndMoveButton)
{
    // The name is in lower case on purpose: the texts below expect "Music", so make() must pass it
    // through the display name step.
    const StrayPlayback music = stray(812, QStringLiteral("music"), 73, QStringLiteral("Headphones"));
    const struct
    {
        const char* name;
        // Keys are the process id and the device id joined by a dash. "812-73" matches this
        // playback and changes its text; "900-73" belongs to another program and has no effect.
        QSet<QString> unmoved;
        bool moving;
        QString text;
        // Hidden once a move has failed to take effect, as the text then tells the user to pause
        // and play again.
        bool showsButton;
        // Follows only the moving flag, so it stays true in the last case even though the button
        // is hidden there.
        bool enabled;
    } cases[] = {
        { "plays elsewhere", {}, false, "Music is playing on Headphones, not here.", true, true },
        { "a move runs", {}, true, "Music is playing on Headphones, not here.", true, false },
        { "another stray stayed", { "900-73" }, false, "Music is playing on Headphones, not here.", true,
            true },
        { "stayed after a move", { "812-73" }, false,
            "Music is still playing on Headphones. Pause it and play it again.", false, true },
    };
    for (const auto& c : cases) {
        const StrayNote note = StrayNote::make(music, c.unmoved, c.moving);
        EXPECT_EQ(note.text, c.text) << c.name;
        EXPECT_EQ(note.showsMoveButton, c.showsButton) << c.name;
        EXPECT_EQ(note.moveEnabled, c.enabled) << c.name;
    }
    EXPECT_EQ(StrayNote::moveTitle, "Move Here");
    EXPECT_EQ(StrayNote::moveTooltip, "Brings its sound to this output");
}

TEST(StrayNote, DisplayNameUpperCasesOnlyTheFirstCharacter)
{
    // One character may be more than one UTF-16 unit and may grow when upper-cased. "ß" becomes
    // "SS", and the Deseret letter is a surrogate pair that has to be converted as a whole. Digits
    // and empty text come back unchanged, and the rest of the name keeps its case.
    const struct
    {
        QString app;
        QString shown;
    } cases[] = {
        { "music", "Music" },
        { "Firefox", "Firefox" },
        { "mpv player", "Mpv player" },
        { "élan", "Élan" },
        { "ßound", "SSound" },
        { QString::fromUtf8("\xF0\x90\x90\xA8x"),
            QString::fromUtf8("\xF0\x90\x90\x80x") }, // U+10428 to U+10400
        { "1password", "1password" },
        { "", "" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(StrayNote::displayName(c.app), c.shown) << c.app.toStdString();
}

TEST(MonitorSpeakersRow, HeadingAndSlider)
{
    // A name chosen for the screen wins over the model name, and the heading, mute label and
    // accessibility name are all built from it.
    const MonitorSpeakersRow named
        = MonitorSpeakersRow::make(QStringLiteral("Left screen"), "DELL U2723QE", 0.35, false);
    EXPECT_EQ(named.heading, "Left screen speakers");
    EXPECT_EQ(named.slider.symbol, "speaker.wave.2");
    EXPECT_EQ(named.slider.label, "Volume");
    EXPECT_TRUE(named.slider.hasValue);
    EXPECT_DOUBLE_EQ(named.slider.value, 0.35);
    EXPECT_TRUE(named.slider.accentTint);
    EXPECT_TRUE(named.slider.hasSymbolAction);
    EXPECT_EQ(named.slider.symbolActionLabel, "Mute Left screen");
    EXPECT_EQ(named.slider.accessibilityName, "Left screen speakers volume");

    // Without a chosen name the model name takes its place. The level of 0.35 is passed but shown
    // as 0 because of the mute.
    const MonitorSpeakersRow muted = MonitorSpeakersRow::make(std::nullopt, "DELL U2723QE", 0.35, true);
    EXPECT_EQ(muted.heading, "DELL U2723QE speakers");
    EXPECT_EQ(muted.slider.symbol, "speaker.slash");
    EXPECT_EQ(muted.slider.label, "Muted");
    EXPECT_TRUE(muted.slider.hasValue);
    EXPECT_DOUBLE_EQ(muted.slider.value, 0);
    EXPECT_EQ(muted.slider.symbolActionLabel, "Unmute DELL U2723QE");

    // An unknown level gives no value, while one out of range is clamped: 2.0 becomes 1.
    EXPECT_FALSE(MonitorSpeakersRow::make(std::nullopt, "X", std::nullopt, false).slider.hasValue);
    EXPECT_DOUBLE_EQ(MonitorSpeakersRow::make(std::nullopt, "X", 2.0, false).slider.value, 1);
    // NaN needs its own check: every ordered comparison with it is false, so a clamp built from
    // comparisons may let it through.
    EXPECT_DOUBLE_EQ(
        MonitorSpeakersRow::make(std::nullopt, "X", std::numeric_limits<double>::quiet_NaN(), false)
            .slider.value,
        0);
}

TEST(AudioDeviceRow, ViewsReadTheFieldsAsProperties)
{
    const AudioDeviceRow row
        = AudioDeviceRow::make(output(73, "Headphones", 0.3), {}, twoOnHeadphones, true, english);
    const QMetaObject& meta = AudioDeviceRow::staticMetaObject;
    // Looks the property up by name at run time. An unknown name gives index -1 and an invalid
    // QVariant, so a renamed property shows up here as a failed check and not as a compile error.
    const auto read
        = [&](const char* name) { return meta.property(meta.indexOfProperty(name)).readOnGadget(&row); };
    EXPECT_EQ(read("aside").toString(), "Music and Firefox playing here");
    EXPECT_EQ(read("makesActiveOnClick").toBool(), true);
    // value() returns a default-built slider if the variant holds another type; comparing it with
    // the row's own slider catches that.
    const SoundSlider slider = read("slider").value<SoundSlider>();
    EXPECT_EQ(slider, row.slider);
    const QMetaObject& sliderMeta = SoundSlider::staticMetaObject;
    // The nested slider is read through its own meta-object, as a view does when it binds to a
    // field inside it.
    EXPECT_DOUBLE_EQ(
        sliderMeta.property(sliderMeta.indexOfProperty("value")).readOnGadget(&slider).toDouble(), 0.3);
}
