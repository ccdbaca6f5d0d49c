/*
 * Checks that each symbol name the interface can ask for has a drawing in IconRegistry. Names come
 * from two sides: namesInViews() scans the QML sources as text, and namesFromTables() builds the
 * C++ tables in enough states to make them give their symbols. The first test joins both sets and
 * looks up a file for every name. The second goes the other way, from the registry's own names to
 * their files, and finds drawings used by more than one name.
 */
#include "Deck/IconRegistry.h"
#include "DisplayEngine/InputSource.h"
#include "LumivaneCore/AudioDevice.h"
#include "LumivaneCore/KeyCombo.h"
#include "LumivaneCore/LumivaneSettings.h"
#include "LumivaneCore/Preset.h"
#include "Panel/AudioDeviceRow.h"
#include "Panel/DisplayCardLayout.h"
#include "Panel/InputMenu.h"
#include "Panel/MenuFooter.h"
#include "Panel/PanelNotices.h"

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <gtest/gtest.h>

using namespace Lumivane;

namespace {

// A symbol name as the views write one: lower-case words joined by dots.
bool looksLikeASymbol(const QString& text)
{
    // "sun.max" and the single word "display" match, while "Brightness" or a text with spaces does
    // not. This is what separates symbols from the other strings found in a "name" property.
    static const QRegularExpression shape(QStringLiteral("^[a-z][a-z0-9]*(\\.[a-z0-9]+)*$"));
    return shape.match(text).hasMatch();
}

// Where the views give a symbol by name in their own text: the value of a "symbol" or "name" property
// (a DeckIcon's), of an "activeMark", or the argument of a glyph or symbol lookup.
QSet<QString> namesInViews()
{
    // The capture runs to the end of the line, so both names in a one-line conditional such as
    // symbol: on ? "a.b" : "c.d" are found. A name written on a following line is not.
    static const QRegularExpression use(
        QStringLiteral(R"((?:\b(?:symbol|name|activeMark)\s*:|\b(?:glyph|symbolFor)\()([^\n]*))"));
    static const QRegularExpression literal(QStringLiteral(R"re("([^"\n]*)")re"));
    QSet<QString> names;
    // The path is fixed at build time from the test data folder, so the test reads the source tree
    // and not an installed copy.
    const QString sources = QDir::cleanPath(QStringLiteral(LUMIVANE_TEST_DATA_DIR "/../../../src"));
    QDirIterator files(sources, { QStringLiteral("*.qml") }, QDir::Files, QDirIterator::Subdirectories);
    int read = 0;
    while (files.hasNext()) {
        QFile file(files.next());
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
        ++read;
        const QString text = QString::fromUtf8(file.readAll());
        for (auto uses = use.globalMatch(text); uses.hasNext();) {
            const QString expression = uses.next().captured(1);
            for (auto literals = literal.globalMatch(expression); literals.hasNext();) {
                const QString name = literals.next().captured(1);
                if (looksLikeASymbol(name))
                    names.insert(name);
            }
        }
    }
    // With a wrong path the walk would find nothing and give an empty set, which has no missing
    // drawings. The count of files read keeps that from passing unnoticed.
    EXPECT_GT(read, 20) << "the views' sources are under " << sources.toStdString();
    return names;
}

// Builds a device with just the fields given here. The transport must have at least four
// characters, since exactly four are read; shorter names are padded, as in "usb ".
AudioDevice device(const QString& name, const char* transport, bool output = true)
{
    AudioDevice made;
    made.name = name;
    made.isOutput = output;
    // Packs the four characters into one number with the first in the highest byte: "bltn" becomes
    // 0x626C746E.
    made.transport = (quint32(transport[0]) << 24) | (quint32(transport[1]) << 16)
        | (quint32(transport[2]) << 8) | quint32(transport[3]);
    return made;
}

// The names the C++ side hands to the views: the footer, the notices, the presets, the display cards,
// the input menus, the sound rows and the on-screen display's readings.
QSet<QString> namesFromTables()
{
    QSet<QString> names;
    // Entries without a symbol give an empty name, which is dropped here so that it is not
    // reported later as a missing drawing.
    const auto add = [&](const QString& name) {
        if (!name.isEmpty())
            names.insert(name);
    };
    // The footer is built with the flag both on and off, so a symbol that appears in only one
    // state is still collected.
    for (const bool on : { true, false }) {
        for (const MenuFooter::Entry& entry :
            MenuFooter::entries(on, LumivaneSettings::defaultDarkModeShortcut))
            add(entry.symbol);
    }
    for (const MenuFooter::Entry& entry : MenuFooter::trayMenu())
        add(entry.symbol);

    // These facts hold several conditions at once: keys wanted but not granted, a failed save, and
    // an update on offer. Together they give two notices and the update row, so one set of facts
    // yields all three symbols.
    PanelNotices::Facts facts;
    facts.interceptMediaKeys = true;
    facts.hasSeenWelcome = true;
    facts.keysGranted = false;
    facts.saveProblem = QStringLiteral("The disk is full.");
    facts.canUpdate = true;
    facts.updateTitle = QStringLiteral("v2.0 Available");
    facts.updateSubtitle = QStringLiteral("Click to learn more…");
    const QList<PanelNotices::Row> notices = PanelNotices::notices(facts);
    EXPECT_EQ(notices.size(), 2);
    for (const PanelNotices::Row& row : notices)
        add(row.symbol);
    const auto update = PanelNotices::updateRow(facts);
    EXPECT_TRUE(update.has_value());
    // EXPECT_TRUE does not stop the function, so the value is tested again before it is read.
    if (update)
        add(update->symbol);

    for (const QString& symbol : Preset::symbols())
        add(symbol);
    for (const Preset& preset :
        Preset::starters({ QStringLiteral("display-1") }, QDateTime::currentDateTimeUtc()))
        add(preset.symbol);

    // Full control, XDR and extra brightness together bring out three sliders, for a built-in
    // display as for an external one. The count check fails if a slider drops out, since its
    // symbol would then go unchecked.
    for (const bool builtIn : { true, false }) {
        DisplayCardLayout::Display display;
        display.state = Capability::State::full;
        display.isBuiltIn = builtIn;
        display.brightness = 0.5;
        display.contrast = 0.5;
        display.isXDR = true;
        display.extraBrightnessOn = true;
        const DisplayCardLayout layout = DisplayCardLayout::of(display);
        add(layout.symbol);
        EXPECT_EQ(layout.sliders.size(), 3);
        for (const DisplayCardLayout::Slider& slider : layout.sliders)
            add(slider.symbol);
    }

    // The code stays 0x11 throughout and only the name changes, so these entries cover the symbols
    // that depend on an input's name.
    for (const char* input : { "HDMI 1", "USB-C", "Thunderbolt", "DisplayPort 1", "DVI 1", "VGA 1" })
        add(InputSource { 0x11, QString::fromLatin1(input) }.symbol());
    InputMenu::State inputs;
    inputs.choices = { InputSource { 0x11, QStringLiteral("HDMI 1") } };
    // 0x42 is not among the choices, and the second pass uses the value for an input that was not
    // reported. Both are cases where the current input matches no listed one, and the menu's
    // entries for them need drawings too.
    inputs.current = 0x42;
    for (const InputMenu::Choice& choice : InputMenu::choices(inputs))
        add(choice.symbol);
    inputs.current = InputMenu::notReported;
    for (const InputMenu::Choice& choice : InputMenu::choices(inputs))
        add(choice.symbol);
    for (const InputMenu::CommandChoice& choice : InputMenu::commandChoices())
        add(choice.symbol);

    // The names and transports vary together: the same built-in transport appears with several
    // computer names, and the same USB transport with a display, a headset and plain audio. The
    // last two devices are inputs.
    const QList<AudioDevice> devices {
        device(QStringLiteral("MacBook Pro Speakers"), "bltn"),
        device(QStringLiteral("Mac mini Speakers"), "bltn"),
        device(QStringLiteral("iMac Speakers"), "bltn"),
        device(QStringLiteral("Studio Display"), "usb "),
        device(QStringLiteral("Living Room"), "airp"),
        device(QStringLiteral("Speaker"), "blue"),
        device(QStringLiteral("Speakers"), "bltn"),
        device(QStringLiteral("LG HDR 4K"), "hdmi"),
        device(QStringLiteral("USB Audio"), "usb "),
        device(QStringLiteral("Headset"), "usb "),
        device(QStringLiteral("Microphone"), "bltn", false),
        device(QStringLiteral("USB Microphone"), "usb ", false),
    };
    for (const AudioDevice& each : devices)
        add(each.symbol());
    // A name that gives no symbol of its own becomes an empty string here, which add() skips.
    for (const char* name : { "AirPods Max", "AirPods Pro", "AirPods", "Studio Buds", "Beats Fit Pro",
             "Powerbeats", "Beats Solo", "WH-1000XM4" })
        add(AudioDevice::headphonesSymbol({}, QString::fromLatin1(name)).value_or(QString()));
    for (const QString& symbol : AudioDevice::appleHeadphones())
        add(symbol);
    // Two directions, two mute states and two activity states make eight rows, so marks and
    // symbols that show in only one combination are collected as well.
    for (const bool output : { true, false }) {
        for (const bool muted : { true, false }) {
            for (const bool active : { true, false }) {
                AudioDevice each = device(QStringLiteral("Speakers"), "bltn", output);
                each.volume = 0.5;
                each.canMute = true;
                each.muted = muted;
                each.isActive = active;
                const AudioDeviceRow row = AudioDeviceRow::make(each, std::nullopt, {}, true);
                add(row.activeMark);
                add(row.symbol);
                add(row.slider.symbol);
            }
        }
    }

    // The readings the model raises on the on-screen display: levels, extra brightness and volume.
    for (const char* reading : { "sun.max.fill", "circle.righthalf.filled",
             "sun.max.trianglebadge.exclamationmark", "speaker.wave.2.fill", "speaker.slash.fill" })
        add(QString::fromLatin1(reading));
    return names;
}

} // namespace

TEST(SymbolDrawings, EveryNameTheViewsUseHasItsOwnDrawing)
{
    const QSet<QString> views = namesInViews();
    const QSet<QString> tables = namesFromTables();
    // The walk finds what it is meant to: names from either side.
    for (const char* expected : { "chevron.right", "display.trianglebadge.exclamationmark", "checkmark" })
        EXPECT_TRUE(views.contains(QString::fromLatin1(expected))) << expected;
    for (const char* expected : { "sun.max", "circle.righthalf.filled", "display", "laptopcomputer",
             "exclamationmark.triangle", "info.circle", "gearshape", "arrow.clockwise", "power", "hand.wave",
             "rectangle.connected.to.line.below", "moon", "sun.haze", "tv", "hifispeaker" })
        EXPECT_TRUE(tables.contains(QString::fromLatin1(expected))) << expected;
    for (const char* expected : { "chevron.down", "exclamationmark.circle" })
        EXPECT_TRUE(views.contains(QString::fromLatin1(expected))) << expected;

    // The names are gathered before anything is reported, so one failure lists every missing
    // drawing. They are sorted because a QSet has no fixed order.
    QStringList missing;
    for (const QString& name : views + tables) {
        // A name fails in two ways: the registry has no path for it, or it has one but no file is
        // there.
        if (IconRegistry::path(name).isEmpty() || !QFile::exists(IconRegistry::path(name)))
            missing.append(name);
    }
    missing.sort();
    EXPECT_TRUE(missing.isEmpty()) << "no drawing for: " << missing.join(QStringLiteral(", ")).toStdString();
}

TEST(SymbolDrawings, NoTwoNamesShareADrawingUnlessTheyAreOneThing)
{
    // Different things look different: only the several names of one kind of headphones share theirs.
    QHash<QString, QStringList> byFile;
    // Turns the registry round, from name to drawing into drawing to names. Any list with two or
    // more names is a shared drawing.
    for (const QString& name : IconRegistry::symbols())
        byFile[IconRegistry::path(name)].append(name);
    for (auto shared = byFile.cbegin(); shared != byFile.cend(); ++shared) {
        if (shared.value().size() < 2)
            continue;
        for (const QString& name : shared.value()) {
            // The rule holds for every name in the group, so one headphones name does not excuse
            // an unrelated symbol that shares its file.
            EXPECT_TRUE(name == QLatin1String("headphones") || name.startsWith(QLatin1String("airpods"))
                || name.startsWith(QLatin1String("beats.")))
                << name.toStdString() << " shares " << shared.key().toStdString();
        }
    }
}
