/*
 * Holds the state of asking for input access and writes the shell commands for giving it by hand.
 * ask marks a run as under way and lets the caller move its window aside; runHelper then awaits
 * the helper and stores its result. Changes to these flags are announced through changed, and form
 * builds what the views show from them afresh. commands finds the two files to install,
 * commandsFor writes the lines around RootInstall's staging, and continued folds them to a narrow
 * width.
 */
#include "InputAccessRequest.h"

#include "LumivaneCore/AccessibilityGrant.h"
#include "Platform/KeyHelperInstall.h"
#include "Platform/RootInstall.h"
#include "Platform/StartTask.h"

#include <QFileInfo>
#include <QPointer>

namespace Lumivane {

InputAccessRequest::InputAccessRequest(Services services, QObject* parent)
    : QObject(parent)
    , m_platform(services.platform)
    , m_recorder(services.recorder)
    , m_helper(std::move(services.helper))
    , m_copyText(std::move(services.copyText))
    , m_copied(services.clock)
{
    // The copied flag also goes off by itself; passing its signal on is what makes the views read
    // commandsCopied again.
    connect(&m_copied, &CopiedFlag::changed, this, &InputAccessRequest::changed);
}

PermissionForm InputAccessRequest::form(bool granted) const
{
    return PermissionForm::of({ .granted = granted,
        .asked = m_asked,
        .helper = m_helper.state(),
        .commandsAsked = m_commandsAsked,
        .running = m_running,
        .lastRun = m_lastRun });
}

QVariantMap InputAccessRequest::formMap(bool granted) const
{
    // The views look the values up by these strings, so a key renamed here has to be renamed there
    // too.
    const PermissionForm shown = form(granted);
    return {
        { QStringLiteral("pillGranted"), shown.pillGranted },
        { QStringLiteral("grantedLine"), shown.grantedLine },
        { QStringLiteral("buttons"), shown.buttons },
        { QStringLiteral("allowEnabled"), shown.allowEnabled },
        { QStringLiteral("allowLabel"), shown.allowLabel },
        { QStringLiteral("helperNote"), shown.helperNote },
        { QStringLiteral("note"), shown.note },
        { QStringLiteral("stubborn"), shown.stubborn },
        { QStringLiteral("manual"), shown.manual },
        { QStringLiteral("runNote"), shown.runNote },
        { QStringLiteral("runNoteWarns"), shown.runNoteWarns },
    };
}

QString InputAccessRequest::commands() const
{
    // The rule where this program's install puts it, or in the sources of the build it runs from.
    QString rule = AccessibilityGrant::settingsURL(m_platform).toLocalFile();
    // toLocalFile is empty for a URL that is not a local file; the path is then relative to the
    // source tree, where the commands have to be run.
    if (rule.isEmpty())
        rule = QStringLiteral("packaging/") + AccessibilityGrant::paneName();
    QString helper = KeyHelperInstall::shippedProgram();
    if (helper.isEmpty())
        helper = QStringLiteral("lumivane-key-helper");
    return commandsFor(RootInstall::sourceOf(helper), RootInstall::sourceOf(rule));
}

// The order of the lines matters: the group exists before the account and the installed helper
// name it, the folder before the file in it, and the rule is in place before udev reloads and
// triggers.
QString InputAccessRequest::commandsFor(const RootInstall::Source& helper, const RootInstall::Source& rule)
{
    const QString installed = KeyHelperInstall::installedProgram();
    const QString group = KeyHelperInstall::group();
    // The order of this list is relied on below: from.at(0) is the helper and from.at(1) the rule.
    const RootInstall::Staging staging = RootInstall::stage({
        { helper, QFileInfo(installed).fileName(), false },
        { rule, AccessibilityGrant::paneName(), true },
    });
    QStringList lines = staging.show;
    if (!lines.isEmpty())
        lines.append(QStringLiteral("# Go on only if that is what you mean to install:"));
    // groupadd and useradd stop at a group or account of the name that is there already: one to check.
    lines += {
        QStringLiteral("sudo groupadd --system %1").arg(group),
        QStringLiteral("sudo useradd --system --gid %1 --no-create-home --home-dir /nonexistent "
                       "--shell /usr/sbin/nologin %1")
            .arg(group),
        QStringLiteral("sudo install -d -m 0755 ") + RootInstall::shellWord(QFileInfo(installed).path()),
        // Put in place whole, with its rights, in one rename; also when the install's own copy is the file.
        QStringLiteral("sudo install -o root -g %1 -m 6755 %2 %3")
            .arg(group, staging.from.at(0), RootInstall::shellWord(installed + QStringLiteral(".new"))),
        QStringLiteral("sudo mv -f %1 %2")
            .arg(RootInstall::shellWord(installed + QStringLiteral(".new")),
                RootInstall::shellWord(installed)),
        QStringLiteral("sudo modprobe uinput"),
        QStringLiteral("echo uinput | sudo tee /etc/modules-load.d/uinput.conf"),
        QStringLiteral("sudo install -m 0644 %1 %2").arg(staging.from.at(1), AccessibilityGrant::panePath()),
        QStringLiteral("sudo udevadm control --reload"),
        QStringLiteral("sudo udevadm trigger --subsystem-match=input --subsystem-match=misc"),
        QStringLiteral("sudo udevadm settle"),
        // The earlier rule's access list entries for the user at the seat outlive it.
        QStringLiteral("sudo find /dev/uinput /dev/input -group %1 -exec setfacl -b {} +").arg(group),
    };
    // Last, since the install lines above still read the staged files.
    lines += staging.cleanUp;
    return continued(lines.join(QLatin1Char('\n')), commandColumns);
}

// Fills each row with as many arguments as fit, then starts an indented one. With 10 columns "aaaa
// bbbb cc" becomes "aaaa \", "    bbbb \" and "    cc": "aaaa bbbb" is 9 long, but a row that goes
// on has only 8 to use.
QString InputAccessRequest::continued(const QString& commands, int columns)
{
    const QString indent = QStringLiteral("    ");
    const QString continuation = QStringLiteral(" \\");
    QStringList out;
    for (const QString& line : commands.split(QLatin1Char('\n'))) {
        // A comment ends at its line: a continuation there would make the next line a command.
        if (line.size() <= columns || line.startsWith(QLatin1Char('#'))) {
            out.append(line);
            continue;
        }
        // Arguments, split at spaces outside single quotes.
        QStringList arguments;
        QString argument;
        bool quoted = false;
        for (const QChar c : line) {
            if (c == QLatin1Char('\''))
                quoted = !quoted;
            if (c == QLatin1Char(' ') && !quoted) {
                arguments.append(argument);
                argument.clear();
            } else {
                argument.append(c);
            }
        }
        arguments.append(argument);
        QString row = arguments.constFirst();
        for (qsizetype i = 1; i < arguments.size(); ++i) {
            const bool last = i + 1 == arguments.size();
            // A row that is continued needs two columns for the space and backslash; the last
            // argument ends the line and may use the full width.
            const qsizetype room = columns - (last ? 0 : continuation.size());
            if (row.size() + 1 + arguments[i].size() <= room) {
                row += QLatin1Char(' ') + arguments[i];
                continue;
            }
            out.append(row + continuation);
            row = indent + arguments[i];
        }
        out.append(row);
    }
    return out.join(QLatin1Char('\n'));
}

void InputAccessRequest::ask(const FlightRecorder::Fields& fields, const StepAside& stepAside)
{
    if (m_helper.state() != InputAccessHelper::State::ready || m_running)
        return;
    // Set before the window steps aside, so that a second press in the meantime is turned away.
    // Only the end of runHelper clears m_running, so stepAside has to call the action it is given
    // sooner or later. The last result goes too, or its note would stand beside the new run.
    m_asked = true;
    m_running = true;
    m_lastRun.reset();
    Q_EMIT changed();
    m_recorder.record(QStringLiteral("accessibility-requested"), fields);
    // stepAside may call this later, when the request could already be gone.
    const auto run = [self = QPointer<InputAccessRequest>(this)] {
        if (self)
            self->runHelper();
    };
    if (stepAside)
        stepAside(run);
    else
        run();
}

void InputAccessRequest::runHelper()
{
    // The task works on its own copy of the helper, because the prompt can stay open longer than
    // this object lives; the pointer is looked at again after the wait for the same reason.
    startTask(this, [self = QPointer<InputAccessRequest>(this), helper = m_helper]() -> QCoro::Task<> {
        const InputAccessHelper::Result result = co_await helper.run();
        if (!self)
            co_return;
        // The flag and result are both stored before the signals, so a slot that reads form sees
        // the finished run.
        self->m_running = false;
        self->m_lastRun = result;
        Q_EMIT self->changed();
        Q_EMIT self->ran();
    });
}

void InputAccessRequest::showCommands()
{
    // Asked as if access were not granted, so the answer rests on the helper's state and the flags
    // alone.
    if (form(false).manual) {
        Q_EMIT commandsShown();
        return;
    }
    m_commandsAsked = true;
    Q_EMIT changed();
}

void InputAccessRequest::copyCommands()
{
    // With no way to copy, the flag stays off too, so the button never claims a copy that was not
    // made.
    if (!m_copyText)
        return;
    m_copyText(commands());
    m_copied.press();
}

} // namespace Lumivane
