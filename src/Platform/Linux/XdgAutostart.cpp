/*
 * Makes the application start at login by writing a desktop entry into the user's autostart
 * folder, and reads such entries back to report the state. The user's file takes precedence over
 * those of the same name in the system folders, both when reading and when turning autostart off.
 * Values pass through escapeValue on the way out and readEntry undoes that on the way in, so the
 * two must stay in step. Nothing is cached: each call looks at the environment and the files
 * again.
 */
#include "XdgAutostart.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSaveFile>
#include <QStandardPaths>
#include <algorithm>

namespace Lumivane {

namespace {

// The keys of a desktop entry file's [Desktop Entry] group, with string escapes undone.
QHash<QString, QString> readEntry(const QString& path)
{
    QHash<QString, QString> keys;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return keys;
    bool inEntry = false;
    for (const QByteArray& rawLine : file.readAll().split('\n')) {
        const QString line = QString::fromUtf8(rawLine).trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            // Keys of other groups, such as an action's own Name or Exec, must not replace those
            // of the main entry.
            inEntry = line == QLatin1String("[Desktop Entry]");
            continue;
        }
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (!inEntry || line.startsWith(QLatin1Char('#')) || equals <= 0)
            continue;
        QString value;
        const QString raw = line.mid(equals + 1).trimmed();
        for (qsizetype i = 0; i < raw.size(); ++i) {
            // A backslash at the very end has nothing to escape and is kept as it is.
            if (raw.at(i) != QLatin1Char('\\') || i + 1 == raw.size()) {
                value += raw.at(i);
                continue;
            }
            // Skips the backslash and takes the character after it: "a\sb" becomes "a b" and "\\"
            // a single backslash. For an unknown escape the character itself stays.
            const QChar escaped = raw.at(++i);
            value += escaped == QLatin1Char('s') ? QChar(' ')
                : escaped == QLatin1Char('n')    ? QChar('\n')
                : escaped == QLatin1Char('t')    ? QChar('\t')
                : escaped == QLatin1Char('r')    ? QChar('\r')
                                                 : escaped;
        }
        // When a key is repeated, the last value wins.
        keys.insert(line.left(equals).trimmed(), value);
    }
    return keys;
}

QString escapeValue(QString value)
{
    return value.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
}

// A line break in a path would end its line in the entry and let the rest be read as another key.
bool hasControlCharacters(const QString& text)
{
    return std::any_of(
        text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7f; });
}

// Whether an entry's TryExec names a program there is; a name that is not a path is looked up in PATH,
// as the desktop looks it up, never in the current folder. No TryExec asks for nothing.
bool isInstalled(const QString& tryExec)
{
    if (tryExec.isEmpty())
        return true;
    if (QDir::isAbsolutePath(tryExec))
        return QFileInfo(tryExec).isExecutable();
    return !QStandardPaths::findExecutable(tryExec).isEmpty();
}

} // namespace

XdgAutostart::XdgAutostart()
    : XdgAutostart(Options {})
{ }

XdgAutostart::XdgAutostart(Options options)
    : m_options(std::move(options))
{ }

LoginItemService::State XdgAutostart::state() const
{
    // Only the first file found counts, and the user's own comes first. A hidden entry there thus
    // gives NotRegistered even when a system folder holds an active one.
    QString path = QDir(userFolder()).filePath(m_options.fileName);
    if (!QFileInfo::exists(path)) {
        path.clear();
        for (const QString& folder : systemFolders()) {
            const QString candidate = QDir(folder).filePath(m_options.fileName);
            if (QFileInfo::exists(candidate)) {
                path = candidate;
                break;
            }
        }
    }
    if (path.isEmpty())
        return State::NotRegistered;
    const QHash<QString, QString> entry = readEntry(path);
    // Hidden=true means the entry is to be treated as deleted, so it is tested before the program
    // and the desktop's switch.
    if (entry.value(QStringLiteral("Hidden")) == QLatin1String("true"))
        return State::NotRegistered;
    if (!isInstalled(entry.value(QStringLiteral("TryExec"))))
        return State::NotFound;
    // The desktop's own switch for the entry, which its settings turn off and on.
    if (entry.value(QStringLiteral("X-GNOME-Autostart-enabled")) == QLatin1String("false"))
        return State::RequiresApproval;
    return State::Registered;
}

QUrl XdgAutostart::settingsUrl() const
{
    return QUrl::fromLocalFile(userFolder());
}

std::optional<QString> XdgAutostart::registerApplication()
{
    const QString path = program();
    if (path.isEmpty() || !QFileInfo(path).isAbsolute() || hasControlCharacters(path))
        return QStringLiteral("The application's location cannot be written into an autostart entry.");
    // The three values are filled in by one arg call, which does not look for placeholders inside
    // inserted text. Chained calls would replace a "%2" that is part of the name.
    const QString contents
        = QStringLiteral("[Desktop Entry]\nType=Application\nName=%1\nExec=%2\nTryExec=%3\n"
                         "X-GNOME-Autostart-enabled=true\n")
              .arg(escapeValue(m_options.name), execValue(path), escapeValue(path));
    return write(contents.toUtf8());
}

std::optional<QString> XdgAutostart::unregisterApplication()
{
    const QStringList folders = systemFolders();
    const bool systemEntry = std::any_of(folders.begin(), folders.end(),
        [&](const QString& folder) { return QFileInfo::exists(QDir(folder).filePath(m_options.fileName)); });
    if (systemEntry) {
        // Only a hiding entry of the user's own turns off the system's.
        const QString contents = QStringLiteral("[Desktop Entry]\nType=Application\nName=%1\nHidden=true\n")
                                     .arg(escapeValue(m_options.name));
        return write(contents.toUtf8());
    }
    QFile file(QDir(userFolder()).filePath(m_options.fileName));
    // A file that is already absent counts as success, so unregistering twice is harmless.
    if (file.exists() && !file.remove())
        return file.errorString();
    return std::nullopt;
}

QString XdgAutostart::execValue(const QString& program)
{
    QString quoted;
    for (const QChar c : program) {
        // These four characters keep a special meaning inside double quotes in an Exec value and
        // need a backslash.
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
            quoted += QLatin1Char('\\');
        quoted += c;
    }
    quoted = QLatin1Char('"') + quoted + QLatin1Char('"');
    // A percent sign starts a field code unless doubled; the string escapes are undone before the quoting.
    quoted.replace(QLatin1Char('%'), QLatin1String("%%"));
    // The second layer doubles the backslashes of the first. The path /opt/a$b is quoted as
    // "/opt/a\$b" and written as "/opt/a\\$b"; a backslash in the path itself ends up as four.
    return escapeValue(quoted);
}

QString XdgAutostart::userFolder() const
{
    if (!m_options.userFolder.isEmpty())
        return m_options.userFolder;
    QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    // The XDG base directory rules have relative paths ignored, so one falls back to .config in
    // the home folder just as an unset variable does.
    if (config.isEmpty() || !QDir::isAbsolutePath(config))
        config = QDir::homePath() + QLatin1String("/.config");
    return config + QLatin1String("/autostart");
}

QStringList XdgAutostart::systemFolders() const
{
    if (!m_options.systemFolders.isEmpty())
        return m_options.systemFolders;
    QStringList folders;
    QString dirs = qEnvironmentVariable("XDG_CONFIG_DIRS");
    if (dirs.isEmpty())
        dirs = QStringLiteral("/etc/xdg");
    // The order is kept, as it is the order of precedence: state() stops at the first folder that
    // has the entry.
    for (const QString& dir : dirs.split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
        if (QDir::isAbsolutePath(dir))
            folders.append(dir + QLatin1String("/autostart"));
    }
    return folders;
}

QString XdgAutostart::program() const
{
    return m_options.program.isEmpty() ? QCoreApplication::applicationFilePath() : m_options.program;
}

std::optional<QString> XdgAutostart::write(const QByteArray& contents) const
{
    const QString folder = userFolder();
    if (!QDir().mkpath(folder))
        return QStringLiteral("Cannot create the folder %1.").arg(folder);
    // QSaveFile writes to a temporary file and puts it in place on commit, so a failure on the way
    // leaves an existing entry untouched.
    QSaveFile file(QDir(folder).filePath(m_options.fileName));
    // Unbuffered, so that a short write is seen before the entry is committed.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered) || file.write(contents) != contents.size()
        || !file.commit())
        return file.errorString();
    return std::nullopt;
}

} // namespace Lumivane
