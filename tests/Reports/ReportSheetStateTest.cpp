/*
 * Checks, without opening a window, how a report's phase and a handful of flags become the row of
 * footer buttons. Each table row feeds inputs to ReportSheetState::footer, and drawn() flattens
 * the result to strings, so order, emphasis, enabled state and shortcut are compared in one step
 * and a mismatch prints legibly. Labels and widths are not part of those strings and are checked
 * separately after each loop. The first case covers writing and sending, the second the phases in
 * which a report has ended.
 */
#include "Reports/ReportSheetState.h"

#include <QStringList>
#include <gtest/gtest.h>

using namespace Lumivane;
using Kind = ReportPhase::Kind;

namespace {

// A footer as "action:kind:enabled:shortcut" per button, "~" for the space.
QStringList drawn(const std::vector<ReportFooterButton>& buttons)
{
    QStringList out;
    for (const ReportFooterButton& b : buttons) {
        // An enabled cancel button becomes "cancel:secondary:on:cancel", and one without a
        // shortcut ends in a bare colon, as "email:secondary:on:" does. The four texts go into one
        // arg call, which fills all places in a single pass, so a percent sign in one text is not
        // expanded by the next.
        out << (b.isSpace() ? QStringLiteral("~")
                            : QStringLiteral("%1:%2:%3:%4")
                                  .arg(b.action, b.kind,
                                      b.enabled ? QStringLiteral("on") : QStringLiteral("off"), b.shortcut));
    }
    return out;
}

} // namespace

TEST(ReportSheetStateTest, TheConsentDecidesWhichWayIsPrimary)
{
    struct Case
    {
        const char* name;
        // A row names just the inputs that matter to it and takes the defaults for the rest. "no
        // consent, blank" leans on this: left unset, canEmail and canSend must disable their
        // buttons, while canPost must still offer send and not save.
        ReportSheetState::Inputs in;
        QStringList footer;
    };
    const Case cases[] = {
        { "consent, text",
            { .phase = Kind::writing, .sendingAllowed = true, .canSend = true, .canEmail = true },
            { "email:secondary:on:", "~", "cancel:secondary:on:cancel", "send:primary:on:send" } },
        { "no consent, text",
            { .phase = Kind::writing, .sendingAllowed = false, .canSend = false, .canEmail = true },
            { "email:primary:on:", "~", "cancel:secondary:on:cancel", "send:secondary:off:send" } },
        { "consent, blank",
            { .phase = Kind::writing, .sendingAllowed = true, .canSend = false, .canEmail = false },
            { "email:secondary:off:", "~", "cancel:secondary:on:cancel", "send:primary:off:send" } },
        { "no consent, blank", { .phase = Kind::writing },
            { "email:primary:off:", "~", "cancel:secondary:on:cancel", "send:secondary:off:send" } },
        { "sending", { .phase = Kind::sending, .sendingAllowed = true, .canSend = false, .canEmail = false },
            { "email:secondary:off:", "~", "cancel:secondary:on:cancel", "send:primary:off:send" } },
        // Without an endpoint, the switch means nothing: the report is saved, copied or e-mailed.
        { "no endpoint",
            { .phase = Kind::writing,
                .sendingAllowed = true,
                .canEmail = true,
                .canPost = false,
                .hasText = true },
            { "email:secondary:on:", "copyReport:secondary:on:", "~", "cancel:secondary:on:cancel",
                "save:primary:on:send" } },
        { "no endpoint, blank", { .phase = Kind::writing, .canPost = false },
            { "email:secondary:off:", "copyReport:secondary:off:", "~", "cancel:secondary:on:cancel",
                "save:primary:off:send" } },
    };
    for (const Case& c : cases)
        EXPECT_EQ(drawn(ReportSheetState::footer(c.in)), c.footer) << c.name;
    // The send button stands last, so back() reaches it; its changed label would go unnoticed in
    // the strings above, which carry the action alone.
    EXPECT_EQ(
        ReportSheetState::footer({ .phase = Kind::sending }).back().label, QStringLiteral("Sending\u2026"));
    // Without an endpoint the order is email, copyReport, space, cancel, save: hence index 1 for
    // the copy button and back() for save.
    const std::vector<ReportFooterButton> copied = ReportSheetState::footer(
        { .phase = Kind::writing, .canPost = false, .hasText = true, .copied = true });
    EXPECT_EQ(copied[1].label, QStringLiteral("Copied"));
    EXPECT_EQ(copied[1].widthOf, QStringLiteral("Copy Report"));
    EXPECT_EQ(copied.back().label, QStringLiteral("Save to File"));
    EXPECT_FALSE(ReportSheetState::editorEnabled(Kind::sending));
    EXPECT_TRUE(ReportSheetState::editorEnabled(Kind::writing));
}

TEST(ReportSheetStateTest, EachOutcomeHasItsButtons)
{
    struct Case
    {
        const char* name;
        ReportSheetState::Inputs in;
        QStringList footer;
    };
    // The optional buttons are there by default, and a row takes one away by setting its flag to
    // false. The space stays even when nothing is left before it. Close is primary with the
    // default shortcut, except after a failure, where it is secondary with the cancel shortcut,
    // even when there is no tryAgain.
    const Case cases[] = {
        { "sent", { .phase = Kind::sent }, { "~", "close:primary:on:default" } },
        { "emailed", { .phase = Kind::emailed },
            { "back:secondary:on:", "~", "showFile:secondary:on:", "close:primary:on:default" } },
        { "emailed, no back", { .phase = Kind::emailed, .hasBack = false },
            { "~", "showFile:secondary:on:", "close:primary:on:default" } },
        { "saved", { .phase = Kind::saved },
            { "~", "showFile:secondary:on:", "openPage:secondary:on:", "close:primary:on:default" } },
        { "saved, no page", { .phase = Kind::saved, .hasOpenPage = false },
            { "~", "showFile:secondary:on:", "close:primary:on:default" } },
        { "failed", { .phase = Kind::failed },
            { "copyReport:secondary:on:", "~", "close:secondary:on:cancel", "tryAgain:primary:on:default" } },
        { "failed, bare", { .phase = Kind::failed, .hasCopyReport = false, .hasTryAgain = false },
            { "~", "close:secondary:on:cancel" } },
    };
    for (const Case& c : cases)
        EXPECT_EQ(drawn(ReportSheetState::footer(c.in)), c.footer) << c.name;
    // The file manager is named as this desktop names it.
    EXPECT_EQ(
        ReportSheetState::footer({ .phase = Kind::saved })[1].label, QStringLiteral("Show in File Manager"));
    // "Copied" keeps the width of "Copy Report".
    const ReportFooterButton copied = ReportSheetState::footer({ .phase = Kind::failed, .copied = true })[0];
    // After a failure copyReport comes first, before the space, so index 0 finds it here.
    EXPECT_EQ(copied.label, QStringLiteral("Copied"));
    EXPECT_EQ(copied.widthOf, QStringLiteral("Copy Report"));
}
