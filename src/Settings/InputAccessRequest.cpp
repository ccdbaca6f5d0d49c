#include "InputAccessRequest.h"

#include "LumivaneCore/AccessibilityGrant.h"
#include "Platform/KeyHelperInstall.h"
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
    QString rule = AccessibilityGrant::settingsURL(m_platform).toLocalFile();
    if (rule.isEmpty())
        rule = QStringLiteral("packaging/") + AccessibilityGrant::paneName();
    // Quoted for the shell the user pastes into; a path holding a quote is left to the user.
    if (rule.contains(QLatin1Char(' ')))
        rule = QLatin1Char('\'') + rule + QLatin1Char('\'');
    QString helper = KeyHelperInstall::shippedProgram();
    if (helper.isEmpty())
        helper = QStringLiteral("lumivane-key-helper");
    if (helper.contains(QLatin1Char(' ')))
        helper = QLatin1Char('\'') + helper + QLatin1Char('\'');
    const QString installed = KeyHelperInstall::installedProgram();
    const QString group = KeyHelperInstall::group();
    const QString lines = QStringLiteral("sudo groupadd --system -f %1\n"
                                         "sudo install -d -m 0755 %2\n"
                                         "sudo install -o root -g %1 -m 2755 %3 %4\n")
                              .arg(group, QFileInfo(installed).path(), helper, installed)
        + QStringLiteral("sudo modprobe uinput\n"
                         "echo uinput | sudo tee /etc/modules-load.d/uinput.conf\n"
                         "sudo cp ")
        + rule + QLatin1Char(' ') + AccessibilityGrant::panePath()
        + QStringLiteral("\n"
                         "sudo udevadm control --reload\n"
                         "sudo udevadm trigger --subsystem-match=input --subsystem-match=misc");
    return continued(lines, commandColumns);
}

QString InputAccessRequest::continued(const QString& commands, int columns)
{
    const QString indent = QStringLiteral("    ");
    const QString continuation = QStringLiteral(" \\");
    QStringList out;
    for (const QString& line : commands.split(QLatin1Char('\n'))) {
        if (line.size() <= columns) {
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
    m_asked = true;
    m_running = true;
    m_lastRun.reset();
    Q_EMIT changed();
    m_recorder.record(QStringLiteral("accessibility-requested"), fields);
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
    startTask(this, [self = QPointer<InputAccessRequest>(this), helper = m_helper]() -> QCoro::Task<> {
        const InputAccessHelper::Result result = co_await helper.run();
        if (!self)
            co_return;
        self->m_running = false;
        self->m_lastRun = result;
        Q_EMIT self->changed();
        Q_EMIT self->ran();
    });
}

void InputAccessRequest::showCommands()
{
    if (form(false).manual) {
        Q_EMIT commandsShown();
        return;
    }
    m_commandsAsked = true;
    Q_EMIT changed();
}

void InputAccessRequest::copyCommands()
{
    if (!m_copyText)
        return;
    m_copyText(commands());
    m_copied.press();
}

} // namespace Lumivane
