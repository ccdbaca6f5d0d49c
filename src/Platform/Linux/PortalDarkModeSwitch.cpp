/*
 * Asks the desktop portal over D-Bus whether the desktop prefers dark, and changes that preference
 * by running the desktop's own command-line tool. Reading and setting take separate paths:
 * isDark() relies on the portal's reply alone, while canSet() and setDark() first pick a tool from
 * the desktop's names and then resolve it to a program path. An empty path means that nothing can
 * be run. The options are fixed at construction, and each setDark() starts a new process and waits
 * for it.
 */
#include "PortalDarkModeSwitch.h"

#include "DBusCall.h"

#include <QDBusVariant>
#include <QProcess>
#include <QStandardPaths>

namespace Lumivane {

namespace {

// Older portals wrap the value in a second variant.
QVariant unwrap(QVariant value)
{
    // The bound ends the loop on a deeply nested reply; what is still wrapped then fails the type
    // test in isDark().
    for (int depth = 0; depth < 4 && value.canConvert<QDBusVariant>(); ++depth)
        value = value.value<QDBusVariant>().variant();
    return value;
}

} // namespace

PortalDarkModeSwitch::PortalDarkModeSwitch(QDBusConnection sessionBus, Options options)
    : m_bus(std::move(sessionBus))
    , m_options(std::move(options))
{ }

PortalDarkModeSwitch::Tool PortalDarkModeSwitch::toolFor(const QString& desktop)
{
    // An empty desktop string gives no names, and so no tool.
    const QStringList names = desktop.split(QLatin1Char(':'), Qt::SkipEmptyParts);
    // A full pass for KDE comes first, so its place in the list does not matter: "GNOME:KDE" gives
    // plasma.
    for (const QString& name : names) {
        if (name.compare(QLatin1String("KDE"), Qt::CaseInsensitive) == 0)
            return Tool::plasma;
    }
    // Desktops built on GNOME's settings name GNOME among their names, or are known to read them.
    for (const QString& name : names) {
        for (const char* gnome : { "GNOME", "Unity", "Budgie", "Pantheon" }) {
            if (name.compare(QLatin1String(gnome), Qt::CaseInsensitive) == 0)
                return Tool::gsettings;
        }
    }
    return Tool::none;
}

std::optional<bool> PortalDarkModeSwitch::isDark()
{
    QDBusMessage read = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.portal.Desktop"),
        QStringLiteral("/org/freedesktop/portal/desktop"), QStringLiteral("org.freedesktop.portal.Settings"),
        QStringLiteral("Read"));
    read << QStringLiteral("org.freedesktop.appearance") << QStringLiteral("color-scheme");
    const auto reply = callDBus(m_bus, read, QStringLiteral("v"), m_options.readTimeout);
    if (!reply)
        return std::nullopt;
    const QVariant value = unwrap(reply->arguments().constFirst());
    bool ok = false;
    // The conversion alone would also take other types, such as the text "1", so the type is
    // tested as well.
    const uint scheme = value.toUInt(&ok);
    // 0: no preference, 1: prefer dark, 2: prefer light.
    if (!ok || value.typeId() != QMetaType::UInt || scheme > 2)
        return std::nullopt;
    return scheme == 1;
}

QString PortalDarkModeSwitch::program(Tool tool) const
{
    const QString name = tool == Tool::gsettings ? m_options.gsettings
        : tool == Tool::plasma                   ? m_options.plasmaTool
                                                 : QString();
    if (name.isEmpty())
        return {};
    // A name with a slash is used as a path without a look-up, so a wrong one shows only when
    // setDark() tries to start it.
    if (name.contains(QLatin1Char('/')))
        return name;
    return QStandardPaths::findExecutable(name);
}

bool PortalDarkModeSwitch::canSet()
{
    return !program(toolFor(m_options.desktop)).isEmpty();
}

DarkModeSwitch::Outcome PortalDarkModeSwitch::setDark(bool dark)
{
    const Tool tool = toolFor(m_options.desktop);
    if (tool == Tool::none)
        return { false, QStringLiteral("this desktop cannot switch between light and dark") };
    const QString path = program(tool);
    if (path.isEmpty()) {
        return { false,
            (tool == Tool::gsettings ? m_options.gsettings : m_options.plasmaTool)
                + QStringLiteral(" is missing") };
    }
    // Light is written as "default", that is no preference, which isDark() reads as not dark just
    // like an explicit light.
    const QStringList arguments = tool == Tool::gsettings
        ? QStringList { QStringLiteral("set"), QStringLiteral("org.gnome.desktop.interface"),
              QStringLiteral("color-scheme"),
              dark ? QStringLiteral("prefer-dark") : QStringLiteral("default") }
        : QStringList { dark ? QStringLiteral("BreezeDark") : QStringLiteral("BreezeLight") };

    QProcess process;
    process.setProcessEnvironment(m_options.environment);
    process.setProgram(path);
    process.setArguments(arguments);
    // A tool that reads its input gets the end of it at once instead of waiting for someone to
    // type.
    process.setStandardInputFile(QProcess::nullDevice());
    process.start();
    // Each wait below gets the whole timeout, so with 5000 ms a tool that starts late and then
    // hangs can hold the caller for more than 5 seconds.
    const int timeout = int(m_options.timeout.count());
    if (!process.waitForStarted(timeout))
        return { false, QStringLiteral("could not start ") + path };
    if (!process.waitForFinished(timeout)) {
        process.kill();
        // Collects the killed child before the QProcess object goes out of scope.
        process.waitForFinished(timeout);
        return { false, path + QStringLiteral(" did not finish in time") };
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        const QString message = QString::fromLocal8Bit(process.readAllStandardError()).trimmed().left(200);
        return { false,
            path + QStringLiteral(" failed (%1)").arg(process.exitCode())
                + (message.isEmpty() ? QString() : QStringLiteral(": ") + message) };
    }
    return { true, {} };
}

} // namespace Lumivane
