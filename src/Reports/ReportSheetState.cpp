/*
 * Decides which buttons the report window's footer shows, in what order, and which are enabled.
 * The result depends on nothing but the inputs and the platform's wording, so the caller asks
 * again whenever its state changes. Each phase builds its own row, with an empty entry parting the
 * buttons before it from those after. The action strings are the names ReportModel::trigger()
 * looks up, so the two must change together.
 */
#include "ReportSheetState.h"

#include "LumivaneCore/PlatformWords.h"

namespace Lumivane {

namespace {

const QString primary = QStringLiteral("primary");
const QString secondary = QStringLiteral("secondary");

// A default-made entry with no action or label of its own, used as the gap in a row.
ReportFooterButton space()
{
    return {};
}

ReportFooterButton button(QString action, QString label, QString kind, QString shortcut = {},
    bool enabled = true, QString widthOf = {})
{
    return { std::move(action), std::move(label), std::move(kind), std::move(shortcut), enabled,
        std::move(widthOf) };
}

} // namespace

std::vector<ReportFooterButton> ReportSheetState::footer(const Inputs& in)
{
    using Kind = ReportPhase::Kind;
    const QString showFile = PlatformWords::showInFileManager();
    const ReportFooterButton close
        = button(QStringLiteral("close"), QStringLiteral("Close"), primary, QStringLiteral("default"));
    std::vector<ReportFooterButton> buttons;
    switch (in.phase) {
    case Kind::writing:
        // Settled before the consent is looked at: without an endpoint the switch has nothing to
        // allow, and saving to a file becomes the primary way.
        if (!in.canPost) {
            // Nothing to send to: the report leaves as a file, through the clipboard or by mail.
            buttons.push_back(button(
                QStringLiteral("email"), QStringLiteral("Email It Instead"), secondary, {}, in.canEmail));
            // The label changes for a while after a press, but widthOf names the longer "Copy
            // Report" both times, so the width need not follow the label.
            buttons.push_back(button(QStringLiteral("copyReport"),
                in.copied ? QStringLiteral("Copied") : QStringLiteral("Copy Report"), secondary, {},
                in.hasText, QStringLiteral("Copy Report")));
            buttons.push_back(space());
            buttons.push_back(button(
                QStringLiteral("cancel"), QStringLiteral("Cancel"), secondary, QStringLiteral("cancel")));
            buttons.push_back(button(QStringLiteral("save"), QStringLiteral("Save to File"), primary,
                QStringLiteral("send"), in.hasText));
            break;
        }
        // With an endpoint, writing and sending share one row, so the buttons keep their places
        // when a send starts.
        [[fallthrough]];
    case Kind::sending: {
        // The consent decides which way is primary.
        const bool sendFirst = in.sendingAllowed && in.canPost;
        // With sending switched off, mail becomes primary and Send secondary. During a send mail
        // is disabled, so the same report does not leave two ways.
        buttons.push_back(button(QStringLiteral("email"), QStringLiteral("Email It Instead"),
            sendFirst ? secondary : primary, {}, in.canEmail && in.phase != Kind::sending));
        buttons.push_back(space());
        buttons.push_back(
            button(QStringLiteral("cancel"), QStringLiteral("Cancel"), secondary, QStringLiteral("cancel")));
        // In sending the label reads "Sending…", and canSend from the model is false outside
        // writing, which disables the button.
        buttons.push_back(button(QStringLiteral("send"),
            in.phase == Kind::sending ? QStringLiteral("Sending\u2026") : QStringLiteral("Send"),
            sendFirst ? primary : secondary, QStringLiteral("send"), in.canSend));
        break;
    }
    case Kind::sent:
        buttons = { space(), close };
        break;
    case Kind::emailed:
        if (in.hasBack)
            buttons.push_back(button(QStringLiteral("back"), QStringLiteral("Back"), secondary));
        buttons.push_back(space());
        buttons.push_back(button(QStringLiteral("showFile"), showFile, secondary));
        buttons.push_back(close);
        break;
    case Kind::saved:
        buttons = { space(), button(QStringLiteral("showFile"), showFile, secondary) };
        if (in.hasOpenPage)
            buttons.push_back(
                button(QStringLiteral("openPage"), QStringLiteral("Open the Report Page"), secondary));
        buttons.push_back(close);
        break;
    case Kind::failed:
        if (in.hasCopyReport) {
            buttons.push_back(button(QStringLiteral("copyReport"),
                in.copied ? QStringLiteral("Copied") : QStringLiteral("Copy Report"), secondary, {}, true,
                QStringLiteral("Copy Report")));
        }
        buttons.push_back(space());
        // Not the shared close button from above: here Close is secondary and takes the cancel
        // shortcut, leaving primary and default to Try Again.
        buttons.push_back(
            button(QStringLiteral("close"), QStringLiteral("Close"), secondary, QStringLiteral("cancel")));
        if (in.hasTryAgain)
            buttons.push_back(button(
                QStringLiteral("tryAgain"), QStringLiteral("Try Again"), primary, QStringLiteral("default")));
        break;
    }
    return buttons;
}

} // namespace Lumivane
