// The shortcut conflict check as the recorder makes it for one key press, over every source: GNOME's
// keybinding settings (schemas of the benchmark's own, the size of a desktop's, with the user's changes in
// a settings key file), KDE Plasma's shortcuts file, three sibling applications' settings files and a probe
// grab on a private X server. The combination is free, so every source is asked. 50 checks; the median and
// the slowest are printed, with each source's median. Figures are printed, never asserted.

#include "Linux/XcbGlobalHotKeys.h"
#include "Lumivane/Keys/HotKeyProbe.h"
#include "Settings/DesktopShortcuts.h"
#include "Settings/GnomeGlobalShortcuts.h"
#include "Settings/KdeGlobalShortcuts.h"
#include "Settings/ShortcutConflict.h"
#include "common/PrivateXServer.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using namespace Lumivane;

namespace {

constexpr int runs = 50;

// Creates missing parent folders first, since QFile does not. Returns false when the file cannot
// be opened or fewer bytes than given are accepted.
bool write(const QString& path, const QByteArray& text)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
}

// Five keybinding schemas of about the size GNOME installs, and eight custom shortcuts.
QByteArray schemas()
{
    static const char* const ids[] { "org.gnome.desktop.wm.keybindings", "org.gnome.shell.keybindings",
        "org.gnome.mutter.keybindings", "org.gnome.mutter.wayland.keybindings",
        "org.gnome.settings-daemon.plugins.media-keys" };
    // Paired with ids by index: 90 + 30 + 10 + 5 + 70 makes 205 keys, each with two default
    // bindings.
    static const int sizes[] { 90, 30, 10, 5, 70 };
    // There is no "d" here, the letter of the combination main checks. Adding it would leave only
    // the modifiers to keep that combination free.
    static const char* const keys[] { "a", "s", "f", "h", "g", "z", "x", "c", "v", "b", "q", "w", "e", "r" };
    QByteArray text = "<schemalist>\n";
    for (int schema = 0; schema < 5; ++schema) {
        const QByteArray id(ids[schema]);
        // The path is the id with slashes for dots, so org.gnome.shell.keybindings sits at
        // /org/gnome/shell/keybindings/. The groups in settingsKeyFile must name the same paths
        // without the outer slashes, or their changes would not apply.
        text += "<schema id=\"" + id + "\" path=\"/" + QByteArray(id).replace('.', '/') + "/\">\n";
        for (int key = 0; key < sizes[schema]; ++key) {
            // The angle brackets are escaped because the default is text inside XML. Key 13, for
            // example, becomes action-13 with Control, Alt and Shift plus r, and Super plus F2 (13
            // % 12 + 1).
            text += QStringLiteral(
                "<key name=\"action-%1\" type=\"as\"><default>['&lt;Control&gt;&lt;Alt&gt;"
                "&lt;Shift&gt;%2', '&lt;Super&gt;F%3']</default><summary>Action %1</summary>"
                "</key>\n")
                        .arg(key)
                        .arg(QString::fromLatin1(keys[key % 14]))
                        .arg(key % 12 + 1)
                        .toUtf8();
        }
        // Only the media-keys schema, the last of the five, holds the list of custom shortcuts.
        // settingsKeyFile fills that list in.
        if (schema == 4)
            text += "<key name=\"custom-keybindings\" type=\"as\"><default>[]</default></key>\n";
        text += "</schema>\n";
    }
    // This schema has no path of its own, which makes it relocatable: one definition serves all
    // eight custom shortcuts, each at its own path.
    text += "<schema id=\"org.gnome.settings-daemon.plugins.media-keys.custom-keybinding\">\n"
            "<key name=\"name\" type=\"s\"><default>''</default></key>\n"
            "<key name=\"command\" type=\"s\"><default>''</default></key>\n"
            "<key name=\"binding\" type=\"s\"><default>''</default></key>\n"
            "</schema>\n</schemalist>\n";
    return text;
}

QByteArray settingsKeyFile()
{
    const QByteArray base = "/org/gnome/settings-daemon/plugins/media-keys/custom-keybindings/custom";
    QByteArray list;
    QByteArray customs;
    for (int i = 0; i < 8; ++i) {
        // The two forms differ on purpose: the list needs full paths with outer slashes
        // ('/org/.../custom0/'), while a key file group is written without them
        // ([org/.../custom0]).
        list += (i > 0 ? ", '" : "'") + base + QByteArray::number(i) + "/'";
        customs += "\n[" + base.mid(1) + QByteArray::number(i) + "]\nname='Custom " + QByteArray::number(i)
            + "'\nbinding='<Super><Shift>" + QByteArray::number(i) + "'\n";
    }
    // Besides the custom shortcuts, one default is overridden: action-3 of the window manager
    // schema becomes 'disabled', so a changed key is read along with the untouched ones.
    return "[org/gnome/desktop/wm/keybindings]\naction-3=['disabled']\n\n"
           "[org/gnome/settings-daemon/plugins/media-keys]\ncustom-keybindings=["
        + list + "]\n" + customs;
}

QByteArray kdeShortcuts()
{
    QByteArray text;
    for (int group = 0; group < 10; ++group) {
        text += "[component" + QByteArray::number(group) + "]\n_k_friendly_name=Component\n";
        // Makes 300 lines in all, each holding the current shortcut, the default and the label.
        // Entry 13 gives "Action 13=Meta+Ctrl+F2,none,Action 13".
        for (int entry = 0; entry < 30; ++entry)
            text += "Action " + QByteArray::number(entry) + "=Meta+Ctrl+F"
                + QByteArray::number(entry % 12 + 1) + ",none,Action " + QByteArray::number(entry) + "\n";
    }
    return text;
}

QByteArray siblingSettings(int app)
{
    QByteArray shortcuts;
    // Key codes run from 0 to 19 and so include 2, the key main checks. Only the modifiers tell
    // that entry from the checked combination.
    for (int i = 0; i < 20; ++i)
        shortcuts += (i > 0 ? "," : "") + QByteArrayLiteral("{\"keyCode\": ") + QByteArray::number(i)
            + ", \"modifiers\": 1179648}";
    return "{\"app\": " + QByteArray::number(app) + ", \"shortcuts\": {\"list\": [" + shortcuts + "]}}";
}

double elapsedMs(const std::function<void()>& step)
{
    QElapsedTimer timer;
    timer.start();
    step();
    return double(timer.nsecsElapsed()) / 1e6;
}

// Takes a copy, so sorting leaves the caller's order alone. The list must not be empty; with 50
// values this picks index 25, the upper of the two middle ones.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void print(const char* what, const std::vector<double>& values, const char* goal)
{
    // An empty goal leaves the bracketed part out. The temporary QByteArray lives until printf
    // returns, so its pointer stays valid for the call.
    std::printf("%-34s median %7.2f ms, worst %7.2f ms over %zu%s%s\n", what, median(values),
        *std::max_element(values.begin(), values.end()), values.size(), goal[0] ? " (goal: " : "",
        goal[0] ? (QByteArray(goal) + ")").constData() : "");
}

} // namespace

int main(int argc, char** argv)
{
    // GIO reads where its schemas and settings are once, so the folders are set before anything asks it.
    QTemporaryDir folder;
    const QDir root(folder.path());
    const QString schemaDir = root.filePath(QStringLiteral("schemas"));
    const QString config = root.filePath(QStringLiteral("config"));
    if (!write(schemaDir + QStringLiteral("/keybindings.gschema.xml"), schemas())
        || !write(config + QStringLiteral("/glib-2.0/settings/keyfile"), settingsKeyFile())
        || !write(config + QStringLiteral("/kglobalshortcutsrc"), kdeShortcuts())) {
        std::fprintf(stderr, "could not write the fixture files\n");
        return 1;
    }
    const QStringList apps { QStringLiteral("Sibling One"), QStringLiteral("Sibling Two"),
        QStringLiteral("Sibling Three") };
    for (int app = 0; app < apps.size(); ++app)
        write(config + QLatin1Char('/') + apps[app] + QStringLiteral("/settings.json"), siblingSettings(app));
    // GIO reads the compiled schema file, not the XML, so this must come after the XML is written
    // and before the first settings lookup. A program that cannot be started gives a negative
    // result, which is caught here too.
    if (QProcess::execute(QStringLiteral("glib-compile-schemas"), { schemaDir }) != 0) {
        std::fprintf(stderr, "glib-compile-schemas failed or is not installed\n");
        return 1;
    }
    qputenv("GSETTINGS_SCHEMA_DIR", schemaDir.toUtf8());
    // The keyfile backend reads glib-2.0/settings/keyfile below XDG_CONFIG_HOME, which is where
    // the fixture was written.
    qputenv("GSETTINGS_BACKEND", "keyfile");
    qputenv("XDG_CONFIG_HOME", config.toUtf8());
    // Both data variables name a folder that is never created, which keeps schemas installed on
    // the machine from adding to the counts.
    qputenv("XDG_DATA_DIRS", root.filePath(QStringLiteral("data")).toUtf8());
    qputenv("XDG_DATA_HOME", root.filePath(QStringLiteral("data")).toUtf8());
    qputenv("XDG_CURRENT_DESKTOP", "GNOME");

    QCoreApplication app(argc, argv);
    PrivateXServer server;
    if (!server.isRunning()) {
        std::fprintf(stderr, "no private X server: %s\n", qPrintable(server.errorString()));
        return 1;
    }
    // Declared after the server, so it is destroyed first, while the display it was opened on
    // still exists.
    XcbGlobalHotKeys hotKeys(server.displayName());

    // The counts show whether the fixtures were understood. This also makes the first GNOME read
    // happen before the timed loop, so one-time loading stays out of the figures.
    std::printf("GNOME shortcuts read: %zu; KDE shortcuts read: %zu\n",
        GnomeGlobalShortcuts::entries().size(),
        KdeGlobalShortcuts::parse(QString::fromUtf8(kdeShortcuts())).size());

    ShortcutConflict::Sources sources;
    sources.desktopUse = [](const KeyCombo& combo) { return DesktopShortcuts::use(combo); };
    sources.siblingUse
        = [config, apps](const KeyCombo& combo) { return ShortcutConflict::siblingUse(combo, config, apps); };
    // Holds hotKeys by reference, so that object must outlive the sources; the sibling lookup
    // above keeps its own copies of the folder and the names.
    sources.takenByAnotherApp
        = [&hotKeys](const KeyCombo& combo) { return HotKeyProbe::taken(hotKeys, combo); };

    // Ctrl+Alt+Super+D: nobody's, so the check goes through every source.
    const KeyCombo unclaimed(2, KeyCombo::control | KeyCombo::option | KeyCombo::command);
    std::vector<double> checks, desktop, gnome, kde, siblings, probe;
    bool anyClaim = false;
    for (int run = 0; run < runs; ++run) {
        // The |= operator does not short-circuit, so each step still runs after an earlier claim,
        // and using the result keeps the call from being dropped.
        checks.push_back(
            elapsedMs([&] { anyClaim |= ShortcutConflict::reason(unclaimed, sources).has_value(); }));
        // The sources are asked again one by one, apart from the full check above. Desktop covers
        // GNOME and KDE together, so the medians below it are not further parts to add up.
        desktop.push_back(elapsedMs([&] { anyClaim |= sources.desktopUse(unclaimed).has_value(); }));
        gnome.push_back(elapsedMs([&] { anyClaim |= GnomeGlobalShortcuts::use(unclaimed).has_value(); }));
        kde.push_back(elapsedMs(
            [&] { anyClaim |= KdeGlobalShortcuts::use(unclaimed, KdeGlobalShortcuts::path()).has_value(); }));
        siblings.push_back(elapsedMs([&] { anyClaim |= sources.siblingUse(unclaimed).has_value(); }));
        probe.push_back(elapsedMs([&] { anyClaim |= sources.takenByAnotherApp(unclaimed); }));
    }
    // A claim could end the full check before the later sources are asked, making its time look
    // too short. It only prints a warning; the exit code stays 0.
    if (anyClaim)
        std::printf("warning: a source claimed the free combination\n");
    print("conflict check, all sources", checks, "median < 20 ms, worst < 100 ms");
    print("  desktops (GNOME, then KDE)", desktop, "");
    print("    GNOME", gnome, "");
    print("    KDE Plasma", kde, "");
    print("  three sibling files", siblings, "");
    print("  X grab probe", probe, "");
    return 0;
}
