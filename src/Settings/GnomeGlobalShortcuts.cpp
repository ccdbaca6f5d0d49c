/*
 * Reads the desktop's keyboard shortcuts from GSettings and turns their accelerator texts into key
 * combos. One walk serves both queries: visitAll() goes through the known schemas and the user's
 * custom shortcuts, and hands each readable combo to a visitor that answers whether to stop.
 * entries() lets the walk finish, while use() ends it at the first match. Settings are read anew
 * on each call, and schemas and keys are checked before use because GSettings ends the process on
 * unknown ones.
 */
#include "GnomeGlobalShortcuts.h"

#include "LumivaneCore/HotKeyMapping.h"

#include <QByteArray>
#include <functional>
#include <memory>

// GLib's headers name struct members "signals"; Qt's keyword macro must not be in force here.
#undef signals
#include <gio/gio.h>
#include <xkbcommon/xkbcommon.h>

namespace Lumivane::GnomeGlobalShortcuts {

namespace {

// The release function is part of the type, so the smart pointers store no function pointer.
// unique_ptr skips the deleter for null, so the GLib functions are not called with it.
template<typename T, void (*free)(T*)>
struct Deleter
{
    void operator()(T* object) const { free(object); }
};

// g_object_unref takes an untyped pointer, which does not fit the deleter's typed parameter; this
// wrapper supplies the type.
void unrefObject(GSettings* settings)
{
    g_object_unref(settings);
}

using SchemaPtr = std::unique_ptr<GSettingsSchema, Deleter<GSettingsSchema, g_settings_schema_unref>>;
using KeyPtr = std::unique_ptr<GSettingsSchemaKey, Deleter<GSettingsSchemaKey, g_settings_schema_key_unref>>;
using SettingsPtr = std::unique_ptr<GSettings, Deleter<GSettings, unrefObject>>;
using VariantPtr = std::unique_ptr<GVariant, Deleter<GVariant, g_variant_unref>>;
using StrvPtr = std::unique_ptr<gchar*, Deleter<gchar*, g_strfreev>>;

// Searched in this order, so when two shortcuts share a combo, use() names the one whose schema
// comes first.
constexpr const char* keybindingSchemas[] {
    "org.gnome.desktop.wm.keybindings",
    "org.gnome.shell.keybindings",
    "org.gnome.mutter.keybindings",
    "org.gnome.mutter.wayland.keybindings",
    "org.gnome.settings-daemon.plugins.media-keys",
};
// A relocatable schema: it has no path of its own, and is opened once for each path in the custom
// list.
constexpr const char* customSchema = "org.gnome.settings-daemon.plugins.media-keys.custom-keybinding";
// Holds paths rather than accelerators, so visitSchema() passes over it and visitCustom() reads
// it.
constexpr const char* customListKey = "custom-keybindings";

SchemaPtr lookup(const char* id)
{
    // Not owned: the process's one default source, absent when no schema is installed at all.
    GSettingsSchemaSource* const source = g_settings_schema_source_get_default();
    if (source == nullptr)
        return nullptr;
    // TRUE searches the parent sources as well. A schema that is not installed comes back as null,
    // which callers must test.
    return SchemaPtr(g_settings_schema_source_lookup(source, id, TRUE));
}

// GSettings stops the process on a malformed path, so a custom shortcut's listed path is checked first.
bool isValidPath(const QByteArray& path)
{
    // For example, "/a/b/" passes, while "/a/b" and "/a//b/" do not.
    return path.startsWith('/') && path.endsWith('/') && !path.contains("//");
}

// The strings a string or string-list setting holds; none for settings of other types.
QList<QByteArray> strings(GSettings* settings, const char* key)
{
    // The key must exist in the schema, or GSettings ends the process. Callers pass names listed
    // by the schema or checked with g_settings_schema_has_key.
    const VariantPtr value(g_settings_get_value(settings, key));
    QList<QByteArray> result;
    if (g_variant_is_of_type(value.get(), G_VARIANT_TYPE_STRING)) {
        result.append(QByteArray(g_variant_get_string(value.get(), nullptr)));
    } else if (g_variant_is_of_type(value.get(), G_VARIANT_TYPE_STRING_ARRAY)) {
        // The array is newly allocated but its strings still belong to the variant, so g_free
        // releases the array alone. The strings are copied while value is alive.
        const std::unique_ptr<const gchar*, Deleter<void, g_free>> items(
            g_variant_get_strv(value.get(), nullptr));
        for (const gchar* const* item = items.get(); *item != nullptr; ++item)
            result.append(QByteArray(*item));
    }
    return result;
}

// Sees each enabled shortcut with a way to name what it does, and answers whether to stop; the name is
// asked for only when wanted, as most shortcuts of a check are passed over.
using Visitor = std::function<bool(const KeyCombo&, const std::function<QString()>& action)>;

// "" and "disabled" are a shortcut switched off.
bool visitEnabled(
    const Visitor& visit, const QList<QByteArray>& accelerators, const std::function<QString()>& action)
{
    for (const QByteArray& accelerator : accelerators) {
        if (accelerator.isEmpty() || accelerator == "disabled")
            continue;
        // An accelerator that cannot be read is passed over and the walk goes on; true is returned
        // only when the visitor asks to stop.
        if (const std::optional<KeyCombo> found = combo(QString::fromUtf8(accelerator));
            found && visit(*found, action))
            return true;
    }
    return false;
}

bool visitSchema(const Visitor& visit, const SchemaPtr& schema)
{
    // A relocatable schema has no place of its own to read.
    if (g_settings_schema_get_path(schema.get()) == nullptr)
        return false;
    const SettingsPtr settings(g_settings_new_full(schema.get(), nullptr, nullptr));
    const StrvPtr keys(g_settings_schema_list_keys(schema.get()));
    for (gchar* const* name = keys.get(); *name != nullptr; ++name) {
        if (qstrcmp(*name, customListKey) == 0)
            continue;
        // Refers to the schema and the key list of this walk, so a visitor must call it before
        // returning, as entries() and use() do.
        const auto action = [&schema, name] {
            const KeyPtr key(g_settings_schema_get_key(schema.get(), *name));
            const char* const summary = g_settings_schema_key_get_summary(key.get());
            // The summary is the readable description; a key without one is named by its raw key
            // name.
            return QString::fromUtf8(summary != nullptr && *summary != '\0' ? summary : *name);
        };
        if (visitEnabled(visit, strings(settings.get(), *name), action))
            return true;
    }
    return false;
}

// The user's own shortcuts, each at a path the media-keys settings list, named by the user.
bool visitCustom(const Visitor& visit, const SchemaPtr& mediaKeys)
{
    if (!g_settings_schema_has_key(mediaKeys.get(), customListKey)
        || g_settings_schema_get_path(mediaKeys.get()) == nullptr)
        return false;
    // GSettings stops the process when a schema with a place of its own is given another.
    const SchemaPtr schema = lookup(customSchema);
    if (!schema || g_settings_schema_get_path(schema.get()) != nullptr
        || !g_settings_schema_has_key(schema.get(), "binding"))
        return false;
    const SettingsPtr settings(g_settings_new_full(mediaKeys.get(), nullptr, nullptr));
    for (const QByteArray& path : strings(settings.get(), customListKey)) {
        if (!isValidPath(path))
            continue;
        const SettingsPtr custom(g_settings_new_full(schema.get(), nullptr, path.constData()));
        const auto action = [&schema, &custom] {
            const QList<QByteArray> names = g_settings_schema_has_key(schema.get(), "name")
                ? strings(custom.get(), "name")
                : QList<QByteArray>();
            // A shortcut without a readable name still counts as a use of its combo, with an empty
            // action.
            return names.isEmpty() ? QString() : QString::fromUtf8(names.first());
        };
        if (visitEnabled(visit, strings(custom.get(), "binding"), action))
            return true;
    }
    return false;
}

void visitAll(const Visitor& visit)
{
    for (const char* id : keybindingSchemas) {
        const SchemaPtr schema = lookup(id);
        if (!schema)
            continue;
        if (visitSchema(visit, schema))
            return;
        // The custom list lives in the media-keys schema, so it is visited right after that
        // schema's own keys, reusing the schema already found.
        if (qstrcmp(id, "org.gnome.settings-daemon.plugins.media-keys") == 0 && visitCustom(visit, schema))
            return;
    }
}

std::optional<std::uint64_t> modifier(QStringView name)
{
    static const std::pair<const char16_t*, std::uint64_t> names[] {
        { u"Shift", KeyCombo::shift },
        { u"Control", KeyCombo::control },
        { u"Ctrl", KeyCombo::control },
        { u"Ctl", KeyCombo::control },
        { u"Primary", KeyCombo::control },
        { u"Alt", KeyCombo::option },
        { u"Mod1", KeyCombo::option },
        { u"Super", KeyCombo::command },
        { u"Mod4", KeyCombo::command },
    };
    // Several spellings lead to one flag, and case is ignored. An unknown name gives no value,
    // which makes combo() reject the whole accelerator.
    for (const auto& [known, flag] : names) {
        if (name.compare(QStringView(known), Qt::CaseInsensitive) == 0)
            return flag;
    }
    return std::nullopt;
}

} // namespace

std::optional<KeyCombo> combo(QStringView accelerator)
{
    QStringView rest = accelerator.trimmed();
    std::uint64_t modifiers = 0;
    // Strips one bracketed modifier per turn. "<Primary><Alt>t" collects control, then option, and
    // leaves "t" as the key name.
    while (rest.startsWith(u'<')) {
        const qsizetype close = rest.indexOf(u'>');
        if (close < 0)
            return std::nullopt;
        const std::optional<std::uint64_t> flag = modifier(rest.mid(1, close - 1));
        // Skipping an unknown modifier would report a different combo from the one the desktop
        // listens for, so the whole text is given up.
        if (!flag)
            return std::nullopt;
        modifiers |= *flag;
        rest = rest.mid(close + 1);
    }
    // Rejects modifiers without a key, such as "<Super>", and stray brackets in the key name.
    if (rest.isEmpty() || rest.contains(u'<') || rest.contains(u'>'))
        return std::nullopt;
    const QByteArray name = rest.toUtf8();
    // The exact spelling goes first because case can tell keysyms apart, as with "a" and "A". The
    // looser lookup then catches names such as "f1" for F1.
    xkb_keysym_t keysym = xkb_keysym_from_name(name.constData(), XKB_KEYSYM_NO_FLAGS);
    if (keysym == XKB_KEY_NoSymbol)
        keysym = xkb_keysym_from_name(name.constData(), XKB_KEYSYM_CASE_INSENSITIVE);
    if (keysym == XKB_KEY_NoSymbol)
        return std::nullopt;
    const std::optional<std::uint16_t> code = HotKeyMapping::keyCodeOfKeysym(keysym);
    if (!code)
        return std::nullopt;
    return KeyCombo(*code, modifiers);
}

bool isInstalled()
{
    // One schema is enough. This tells that the schemas are installed, not that GNOME is the
    // running desktop.
    for (const char* id : keybindingSchemas) {
        if (lookup(id))
            return true;
    }
    return false;
}

std::vector<Entry> entries()
{
    std::vector<Entry> result;
    visitAll([&result](const KeyCombo& found, const std::function<QString()>& action) {
        result.push_back({ found, action() });
        // Never stops the walk, so a combo bound to two actions appears twice.
        return false;
    });
    return result;
}

std::optional<ShortcutConflict::DesktopUse> use(const KeyCombo& wanted)
{
    std::optional<ShortcutConflict::DesktopUse> result;
    visitAll([&](const KeyCombo& found, const std::function<QString()>& action) {
        if (found == wanted)
            result = ShortcutConflict::DesktopUse { QStringLiteral("GNOME"), action() };
        // Ends the walk once a match is stored; the action's name is looked up for that match
        // alone.
        return result.has_value();
    });
    return result;
}

} // namespace Lumivane::GnomeGlobalShortcuts
