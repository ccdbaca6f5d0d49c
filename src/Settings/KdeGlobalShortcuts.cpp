/*
 * Reads the desktop's shortcuts file as plain text and looks a combination up in it. use opens the
 * file and hands its text to parse, which goes line by line: fields cuts the value apart, combo
 * reads each sequence, and keyCode finds the key's code. Only the table of key names is kept
 * between calls; the file is read anew each time, so a shortcut changed in the desktop's settings
 * counts at the next check.
 */
#include "KdeGlobalShortcuts.h"

#include <QDir>
#include <QFile>
#include <QHash>

namespace Lumivane::KdeGlobalShortcuts {

namespace {

// The key's stored code, by the name the desktop writes for it.
std::optional<std::uint16_t> keyCode(QStringView name)
{
    // The desktop writes these keys as words, while the table below is looked up by the signs on
    // the right. Return and Enter share one sign and so end at the same code.
    static const std::pair<const char16_t*, const char16_t*> aliases[] {
        { u"Return", u"\u21A9" },
        { u"Enter", u"\u21A9" },
        { u"Tab", u"\u21E5" },
        { u"Backspace", u"\u232B" },
        { u"Esc", u"\u238B" },
        { u"Escape", u"\u238B" },
    };
    QString wanted = name.toString();
    for (const auto& [alias, stored] : aliases) {
        if (name.compare(QStringView(alias), Qt::CaseInsensitive) == 0)
            wanted = QString::fromUtf16(stored);
    }
    // Made once: a shortcuts file names hundreds of keys and is read on every conflict check.
    static const QHash<QString, std::uint16_t> codes = [] {
        QHash<QString, std::uint16_t> byName;
        for (std::uint16_t code = 0; code < 128; ++code) {
            const QString key = KeyCombo::keyName(code).toCaseFolded();
            // Where two codes have the same name, the lower one is kept.
            if (!byName.contains(key))
                byName.insert(key, code);
        }
        return byName;
    }();
    const auto found = codes.constFind(wanted.toCaseFolded());
    if (found == codes.constEnd())
        return std::nullopt;
    return *found;
}

// The fields of a value, "active,default,description": a comma right after "+" is the comma key.
QList<QStringView> fields(QStringView value)
{
    QList<QStringView> result;
    qsizetype start = 0;
    // Stops after two commas, so a description keeps its own: "Meta+D,none,Show, then hide" gives
    // "Meta+D", "none" and "Show, then hide".
    for (qsizetype i = 0; i < value.size() && result.size() < 2; ++i) {
        // In "Meta+,,none,Lock" the first comma follows "+" and stays in the field, the second
        // ends it as "Meta+,". The test against start also keeps value[i - 1] from reaching before
        // the text.
        if (value[i] == u',' && !(i > start && value[i - 1] == u'+')) {
            result.append(value.mid(start, i - start));
            start = i + 1;
        }
    }
    // The rest is added even when empty, so there is at least one field and parse can take
    // parts[0] unasked.
    result.append(value.mid(start));
    return result;
}

} // namespace

std::optional<KeyCombo> combo(QStringView sequence)
{
    const QStringView trimmed = sequence.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    // The key is after the last "+", unless the key is "+" itself.
    const qsizetype split = trimmed.endsWith(u"++") ? trimmed.size() - 2 : trimmed.lastIndexOf(u'+');
    // "Ctrl++" is split at 4, which leaves "+" as the key and "Ctrl" before it; "F5" has no split
    // and is all key.
    const QStringView key = split < 0 ? trimmed : trimmed.mid(split + 1);
    const std::optional<std::uint16_t> code = keyCode(key);
    if (!code)
        return std::nullopt;
    std::uint64_t modifiers = 0;
    if (split > 0) {
        // One unknown modifier rejects the whole sequence. Leaving it out would yield a simpler
        // combination that the desktop does not use, and a conflict that is not there.
        for (const QStringView modifier : trimmed.left(split).split(u'+')) {
            if (modifier == u"Meta")
                modifiers |= KeyCombo::command;
            else if (modifier == u"Alt")
                modifiers |= KeyCombo::option;
            else if (modifier == u"Ctrl")
                modifiers |= KeyCombo::control;
            else if (modifier == u"Shift")
                modifiers |= KeyCombo::shift;
            else
                return std::nullopt;
        }
    }
    return KeyCombo(*code, modifiers);
}

std::vector<Entry> parse(QStringView text)
{
    std::vector<Entry> entries;
    for (const QStringView line : text.split(u'\n')) {
        const QStringView trimmed = line.trimmed();
        if (trimmed.isEmpty() || trimmed.startsWith(u'[') || trimmed.startsWith(u'#'))
            continue;
        const qsizetype equals = trimmed.indexOf(u'=');
        // Drops lines without "=" and those with nothing before it.
        if (equals <= 0)
            continue;
        const QStringView name = trimmed.left(equals);
        if (name.startsWith(u"_k_"))
            continue;
        const QList<QStringView> parts = fields(trimmed.mid(equals + 1));
        // A value with fewer than three fields has no description; the setting's name stands in
        // for it.
        const QStringView description = parts.size() > 2 ? parts[2] : QStringView();
        // "none" (or nothing) is a shortcut the user switched off; several are separated by tabs.
        for (const QStringView sequence : parts[0].split(u'\t')) {
            if (sequence.trimmed() == u"none")
                continue;
            if (const std::optional<KeyCombo> found = combo(sequence))
                entries.push_back({ *found, (description.isEmpty() ? name : description).toString() });
        }
    }
    return entries;
}

std::optional<ShortcutConflict::DesktopUse> use(const KeyCombo& wanted, const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // The first match in file order is the one reported, even if several actions share the
    // combination.
    for (const Entry& entry : parse(QString::fromUtf8(file.readAll()))) {
        if (entry.combo == wanted)
            return ShortcutConflict::DesktopUse { QStringLiteral("KDE Plasma"), entry.action };
    }
    return std::nullopt;
}

QString path()
{
    QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    // The XDG specification has relative paths ignored, so one is treated like an unset variable.
    if (config.isEmpty() || !QDir::isAbsolutePath(config))
        config = QDir::homePath() + QStringLiteral("/.config");
    return QDir(config).filePath(QStringLiteral("kglobalshortcutsrc"));
}

} // namespace Lumivane::KdeGlobalShortcuts
