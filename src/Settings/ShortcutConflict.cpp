/*
 * Builds the sentence that refuses a shortcut, and looks for a shortcut in other applications'
 * settings files. reason() returns at the first claim it meets, so the order of its checks decides
 * which sentence the user sees. siblingUse() decodes one file at a time and hands the result to
 * holds(), which walks it recursively. No state is kept between calls, so the files are read again
 * each time.
 */
#include "ShortcutConflict.h"

#include "LumivaneCore/Branding.h"
#include "LumivaneCore/PlatformWords.h"
#include "Panel/MenuFooter.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cmath>

namespace Lumivane::ShortcutConflict {

namespace {

// A JSON number that is a whole number within range, as an integer.
std::optional<qint64> integer(const QJsonValue& value, qint64 maximum)
{
    // Qt reports whole JSON numbers as doubles too; a quoted "12" or a missing key fails here.
    if (!value.isDouble())
        return std::nullopt;
    const double number = value.toDouble();
    // The range is checked before the cast, because converting a double that does not fit an
    // integer is undefined. 12.0 passes, while 12.5 and -1 do not.
    if (!std::isfinite(number) || number != std::floor(number) || number < 0 || number > double(maximum))
        return std::nullopt;
    return qint64(number);
}

QString pressAnother()
{
    return QStringLiteral(". Press another.");
}

} // namespace

std::optional<QString> reason(const KeyCombo& combo, const Sources& sources)
{
    const QString keys = combo.words();
    // Grabbed for the whole desktop, they would no longer reach the panel and windows that show them.
    if (const std::optional<QString> own = MenuFooter::ownKeysTitle(combo)) {
        QString title = *own;
        // A title such as "Open…" is quoted without its ellipsis.
        if (title.endsWith(u'\u2026'))
            title.chop(1);
        return Branding::productName() + QStringLiteral(" already uses ") + keys
            + QStringLiteral(" for \u201C") + title + QStringLiteral("\u201D") + pressAnother();
    }
    // Calling an empty std::function throws, so each source is tested before it is asked.
    if (sources.desktopUse) {
        if (const std::optional<DesktopUse> use = sources.desktopUse(combo)) {
            // With both parts empty the sentence is still whole: "Your desktop already uses", the
            // keys, then "Press another."
            const QString who = use->desktop.isEmpty() ? QStringLiteral("Your desktop") : use->desktop;
            const QString what = use->action.isEmpty() ? QString() : QStringLiteral(" for ") + use->action;
            return who + QStringLiteral(" already uses ") + keys + what + pressAnother();
        }
    }
    if (sources.siblingUse) {
        if (const std::optional<QString> app = sources.siblingUse(combo))
            return *app + QStringLiteral(" already uses ") + keys + pressAnother();
    }
    if (sources.takenByAnotherApp && sources.takenByAnotherApp(combo))
        return QStringLiteral("Another app on ") + PlatformWords::thisComputer()
            + QStringLiteral(" already uses ") + keys + pressAnother();
    return std::nullopt;
}

QStringList siblingApps()
{
    return {};
}

std::optional<QString> siblingUse(const KeyCombo& combo, const QString& configFolder, const QStringList& apps)
{
    for (const QString& app : apps) {
        // Our own settings are never another application's claim.
        if (app == Branding::productName() || app.isEmpty() || app.contains(u'/'))
            continue;
        QFile file(QDir(configFolder).filePath(app + QStringLiteral("/settings.json")));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
        if (error.error != QJsonParseError::NoError)
            continue;
        // The top level of the file may be an object or an array, and holds() takes either as a
        // plain value.
        const QJsonValue value
            = document.isObject() ? QJsonValue(document.object()) : QJsonValue(document.array());
        if (holds(value, combo))
            return app;
    }
    return std::nullopt;
}

bool holds(const QJsonValue& value, const KeyCombo& combo)
{
    if (value.isObject()) {
        const QJsonObject object = value.toObject();
        const std::optional<qint64> keyCode = integer(object.value(QLatin1String("keyCode")), 0xFFFF);
        // A negative or fractional flag set is no shortcut of any kind.
        const std::optional<qint64> modifiers
            = integer(object.value(QLatin1String("modifiers")), qint64(1) << 53);
        // The stored flags are masked before they are compared, so extra flags in the file do not
        // hide a match.
        if (keyCode && modifiers && *keyCode == combo.keyCode()
            && (std::uint64_t(*modifiers) & KeyCombo::modifierMask) == combo.modifiers())
            return true;
        // An object that is no match itself may still contain one, so its members are searched
        // whatever their names.
        for (auto it = object.begin(); it != object.end(); ++it) {
            if (holds(it.value(), combo))
                return true;
        }
        return false;
    }
    if (value.isArray()) {
        const QJsonArray array = value.toArray();
        for (const QJsonValue& element : array) {
            if (holds(element, combo))
                return true;
        }
    }
    return false;
}

} // namespace Lumivane::ShortcutConflict
