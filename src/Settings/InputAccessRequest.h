#pragma once

#include "Deck/CopiedFlag.h"
#include "InputAccessHelper.h"
#include "LumivaneCore/FlightRecorder.h"
#include "PermissionForm.h"
#include "Platform/RootInstall.h"

#include <QObject>
#include <QString>
#include <QVariantMap>
#include <functional>
#include <optional>

namespace Lumivane {

class Clock;
class Platform;

// Asking for input access, as the walkthrough's permission page and the Keys pane both offer it: the
// helper that asks for the password where it is offered, else the commands to give the access by hand,
// with a Copy button. Main thread; the platform, clock and recorder outlive it.
class InputAccessRequest final : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString commands READ commands CONSTANT)
    Q_PROPERTY(bool commandsCopied READ commandsCopied NOTIFY changed)

public:
    // Moves the window aside for the password prompt, then runs the action.
    using StepAside = std::function<void(std::function<void()>)>;

    struct Services
    {
        Platform& platform;
        Clock& clock;
        FlightRecorder& recorder;
        InputAccessHelper helper;
        std::function<void(const QString&)> copyText = {};
    };

    explicit InputAccessRequest(Services services, QObject* parent = nullptr);

    InputAccessHelper::State helperState() const { return m_helper.state(); }
    // Whether the helper was ever asked to run.
    bool asked() const { return m_asked; }
    bool running() const { return m_running; }
    PermissionForm form(bool granted) const;
    // The form as the views read it.
    QVariantMap formMap(bool granted) const;
    // The commands that give the access by hand, for the key helper and the rule this program's install
    // or build placed. Lines no longer than commandColumns, continued with a backslash, so that a narrow
    // view breaks them only between arguments.
    QString commands() const;
    // The commands for installing from these files: each one root could not be sure of is copied where
    // only root can change it and shown before anything is installed.
    static QString commandsFor(const RootInstall::Source& helper, const RootInstall::Source& rule);
    static constexpr int commandColumns = 60;
    // Each line longer than `columns` split between its arguments with shell continuations; an argument
    // longer than that keeps a line of its own, a quoted one stays whole, and a comment is left as it is.
    static QString continued(const QString& commands, int columns);
    // On for a moment after each Copy.
    bool commandsCopied() const { return m_copied.isOn(); }

    // Records "accessibility-requested" with the fields, then runs the helper once the window has
    // stepped aside; nothing while it runs or when it is not offered.
    void ask(const FlightRecorder::Fields& fields, const StepAside& stepAside);
    // Shows the commands; when they already show, they are selected, so that the press shows where.
    Q_INVOKABLE void showCommands();
    Q_INVOKABLE void copyCommands();

Q_SIGNALS:
    void changed();
    // The commands were asked for again while they showed.
    void commandsShown();
    // A run of the helper ended: the grant may have arrived.
    void ran();

private:
    void runHelper();

    Platform& m_platform;
    FlightRecorder& m_recorder;
    const InputAccessHelper m_helper;
    const std::function<void(const QString&)> m_copyText;
    CopiedFlag m_copied;
    bool m_asked = false;
    bool m_commandsAsked = false;
    bool m_running = false;
    std::optional<InputAccessHelper::Result> m_lastRun;
};

} // namespace Lumivane
