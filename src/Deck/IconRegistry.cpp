/*
 * Maps symbol names to SVG files in the application's resources through one fixed table. path()
 * looks a name up and builds the full resource path, while symbols() lists the names the table
 * knows. Both read the same table, so a name that symbols() returns has a path. DeckIcon relies on
 * the empty path for an unknown name, both to report whether a symbol is known and to draw
 * nothing.
 */
#include "IconRegistry.h"

#include <QHash>

namespace Lumivane::IconRegistry {

namespace {

// The key is the symbol name as stored or used by a view, and the value is the image's file name
// without folder or extension. The value is usually the key with its dots turned into dashes, but
// it is not derived in code: several earphone symbols share the headphones image. A new symbol
// therefore needs its own row here as well as an image in the resources.
const QHash<QString, QString>& files()
{
    // Built on the first call and constant afterwards, so the reference returned here and the
    // iterators taken from it stay valid for callers. Keys must be unique: when one is repeated,
    // the later row replaces the earlier without any message.
    static const QHash<QString, QString> table {
        { QStringLiteral("checkmark"), QStringLiteral("checkmark") },
        { QStringLiteral("chevron.down"), QStringLiteral("chevron-down") },
        { QStringLiteral("chevron.up"), QStringLiteral("chevron-up") },
        { QStringLiteral("chevron.up.chevron.down"), QStringLiteral("chevron-up-chevron-down") },
        { QStringLiteral("plus"), QStringLiteral("plus") },
        { QStringLiteral("minus"), QStringLiteral("minus") },
        { QStringLiteral("xmark"), QStringLiteral("xmark") },
        { QStringLiteral("trash"), QStringLiteral("trash") },
        // Sound devices and the on-screen display.
        { QStringLiteral("circle"), QStringLiteral("circle") },
        { QStringLiteral("largecircle.fill.circle"), QStringLiteral("largecircle-fill-circle") },
        { QStringLiteral("speaker.wave.2"), QStringLiteral("speaker-wave-2") },
        { QStringLiteral("speaker.wave.2.fill"), QStringLiteral("speaker-wave-2-fill") },
        { QStringLiteral("speaker.slash"), QStringLiteral("speaker-slash") },
        { QStringLiteral("speaker.slash.fill"), QStringLiteral("speaker-slash-fill") },
        { QStringLiteral("mic"), QStringLiteral("mic") },
        { QStringLiteral("mic.fill"), QStringLiteral("mic-fill") },
        { QStringLiteral("mic.slash"), QStringLiteral("mic-slash") },
        { QStringLiteral("display"), QStringLiteral("display") },
        { QStringLiteral("desktopcomputer"), QStringLiteral("desktopcomputer") },
        { QStringLiteral("laptopcomputer"), QStringLiteral("laptopcomputer") },
        { QStringLiteral("macmini"), QStringLiteral("macmini") },
        { QStringLiteral("hifispeaker"), QStringLiteral("hifispeaker") },
        { QStringLiteral("headphones"), QStringLiteral("headphones") },
        { QStringLiteral("airplayaudio"), QStringLiteral("airplayaudio") },
        { QStringLiteral("chevron.right"), QStringLiteral("chevron-right") },
        { QStringLiteral("exclamationmark.circle"), QStringLiteral("exclamationmark-circle") },
        { QStringLiteral("exclamationmark.triangle.fill"), QStringLiteral("exclamationmark-triangle-fill") },
        { QStringLiteral("sun.max.fill"), QStringLiteral("sun-max-fill") },
        { QStringLiteral("circle.righthalf.filled"), QStringLiteral("circle-righthalf-filled") },
        { QStringLiteral("airpods"), QStringLiteral("headphones") },
        { QStringLiteral("airpodspro"), QStringLiteral("headphones") },
        { QStringLiteral("airpods.max"), QStringLiteral("headphones") },
        { QStringLiteral("airpods.gen3"), QStringLiteral("headphones") },
        { QStringLiteral("beats.headphones"), QStringLiteral("headphones") },
        { QStringLiteral("beats.studiobuds"), QStringLiteral("headphones") },
        { QStringLiteral("beats.fitpro"), QStringLiteral("headphones") },
        { QStringLiteral("beats.powerbeatspro"), QStringLiteral("headphones") },
        // Presets.
        { QStringLiteral("sun.max"), QStringLiteral("sun-max") },
        { QStringLiteral("sun.haze"), QStringLiteral("sun-haze") },
        { QStringLiteral("moon"), QStringLiteral("moon") },
        { QStringLiteral("book"), QStringLiteral("book") },
        { QStringLiteral("film"), QStringLiteral("film") },
        { QStringLiteral("gamecontroller"), QStringLiteral("gamecontroller") },
        { QStringLiteral("briefcase"), QStringLiteral("briefcase") },
        { QStringLiteral("cup.and.saucer"), QStringLiteral("cup-and-saucer") },
        { QStringLiteral("sparkles"), QStringLiteral("sparkles") },
        // The panel's notices, footer and empty state.
        { QStringLiteral("exclamationmark.triangle"), QStringLiteral("exclamationmark-triangle") },
        { QStringLiteral("arrow.down.circle.fill"), QStringLiteral("arrow-down-circle-fill") },
        { QStringLiteral("info.circle"), QStringLiteral("info-circle") },
        { QStringLiteral("gearshape"), QStringLiteral("gearshape") },
        { QStringLiteral("arrow.clockwise"), QStringLiteral("arrow-clockwise") },
        { QStringLiteral("circle.lefthalf.filled"), QStringLiteral("circle-lefthalf-filled") },
        { QStringLiteral("hand.wave"), QStringLiteral("hand-wave") },
        { QStringLiteral("list.bullet.rectangle"), QStringLiteral("list-bullet-rectangle") },
        { QStringLiteral("exclamationmark.bubble"), QStringLiteral("exclamationmark-bubble") },
        { QStringLiteral("globe"), QStringLiteral("globe") },
        { QStringLiteral("power"), QStringLiteral("power") },
        { QStringLiteral("display.trianglebadge.exclamationmark"),
            QStringLiteral("display-trianglebadge-exclamationmark") },
        { QStringLiteral("arrow.up.right"), QStringLiteral("arrow-up-right") },
        // Display cards and their inputs.
        { QStringLiteral("sun.max.trianglebadge.exclamationmark"),
            QStringLiteral("sun-max-trianglebadge-exclamationmark") },
        { QStringLiteral("rectangle.connected.to.line.below"),
            QStringLiteral("rectangle-connected-to-line-below") },
        { QStringLiteral("rectangle.on.rectangle"), QStringLiteral("rectangle-on-rectangle") },
        { QStringLiteral("tv"), QStringLiteral("tv") },
        { QStringLiteral("cable.connector"), QStringLiteral("cable-connector") },
        { QStringLiteral("questionmark.circle"), QStringLiteral("questionmark-circle") },
        { QStringLiteral("slider.horizontal.3"), QStringLiteral("slider-horizontal-3") },
        // The About pane's update status.
        { QStringLiteral("checkmark.circle"), QStringLiteral("checkmark-circle") },
        // The activity log's privacy.
        { QStringLiteral("lock"), QStringLiteral("lock") },
        { QStringLiteral("lock.open"), QStringLiteral("lock-open") },
        { QStringLiteral("calendar"), QStringLiteral("calendar") },
        // The Settings window's rail.
        { QStringLiteral("keyboard"), QStringLiteral("keyboard") },
        { QStringLiteral("square.grid.2x2"), QStringLiteral("square-grid-2x2") },
        { QStringLiteral("clock"), QStringLiteral("clock") },
        // The Activity Log's rows.
        { QStringLiteral("cable.connector.slash"), QStringLiteral("cable-connector-slash") },
        { QStringLiteral("arrow.triangle.2.circlepath"), QStringLiteral("arrow-triangle-2-circlepath") },
        { QStringLiteral("bed.double"), QStringLiteral("bed-double") },
        { QStringLiteral("light.max"), QStringLiteral("light-max") },
        // The walkthrough's rail and its permission pill.
        { QStringLiteral("dial.medium"), QStringLiteral("dial-medium") },
        { QStringLiteral("checkmark.seal"), QStringLiteral("checkmark-seal") },
        { QStringLiteral("checkmark.circle.fill"), QStringLiteral("checkmark-circle-fill") },
        { QStringLiteral("exclamationmark.circle.fill"), QStringLiteral("exclamationmark-circle-fill") },
    };
    return table;
}

} // namespace

// The match is exact and case-sensitive, with no fallback to a shorter name, so "mic.fill" needs
// its own row beside "mic". A path only says that the table has a row for the name. It does not
// check that the resource exists, which is why DeckIcon still tests whether its renderer is valid
// before drawing.
QString path(const QString& symbol)
{
    const auto file = files().constFind(symbol);
    // An icon whose name has not been set yet ends up here too, since the empty string is not a
    // key.
    if (file == files().constEnd())
        return {};
    // For "chevron.up" the table gives "chevron-up" and the result is
    // ":/qt/qml/Deck/icons/chevron-up.svg". The folder must match the place where the build puts
    // the images in the resources, as nothing at compile time ties the two together.
    return QStringLiteral(":/qt/qml/Deck/icons/%1.svg").arg(*file);
}

// Symbols that share an image are listed separately, because the list is made of the table's keys
// and not of its files.
QStringList symbols()
{
    QStringList names = files().keys();
    // QHash returns its keys in no fixed order, and that order can differ from one run to the
    // next. Sorting makes the result repeatable. The comparison goes by character code, so "mic"
    // comes before "mic.fill", and that before "mic.slash".
    names.sort();
    return names;
}

} // namespace Lumivane::IconRegistry
