/*
 * Checks UpdateSession by itself, without a driver or an engine. Most tests set a stage and some
 * values through the setters and then read back the texts, buttons, links and bar position that
 * the session works out from them. Tables cover the heading, the progress and the notes stage by
 * stage. The later tests look at what comes in with an update, namely its Markdown notes and the
 * address of its notes page, and at which links come through. The last one checks that press()
 * reaches the right callback.
 */
#include "Updates/UpdateSession.h"

#include "LumivaneCore/Branding.h"
#include "Printers.h"

#include <QRegularExpression>
#include <QTimeZone>
#include <gtest/gtest.h>

namespace Lumivane {
namespace {

using Stage = UpdateSession::Stage;

// Only the product's name goes through this in versioned titles, as the v before the number stays
// lower case.
QString upper(const QString& text)
{
    return text.toUpper();
}

// versionLine tells only whether there is such a line, and buttons holds the labels in the order
// they are shown.
struct HeadCase
{
    const char* name;
    Stage stage;
    QString kicker;
    QString title;
    bool versionLine;
    QStringList buttons;
};

class UpdateSessionHeadTest : public testing::TestWithParam<HeadCase>
{
};

TEST_P(UpdateSessionHeadTest, KickerTitleVersionLineAndButtonsFollowTheStage)
{
    const HeadCase& example = GetParam();
    UpdateSession session(QStringLiteral("2.3"), nullptr);
    session.setVersion(QStringLiteral("2.4"));
    // fail() sets the stage together with the message, so it takes the place of setStage() here.
    if (example.stage == Stage::failed)
        session.fail(QStringLiteral("It broke."));
    else
        session.setStage(example.stage);
    EXPECT_EQ(session.kicker(), example.kicker);
    EXPECT_EQ(session.title(), example.title);
    EXPECT_EQ(!session.versionLine().isEmpty(), example.versionLine);
    QStringList labels;
    // Each button is a map inside a QVariant. A missing label would read as an empty string and so
    // fail the comparison.
    for (const QVariant& button : session.buttons())
        labels.append(button.toMap().value(QStringLiteral("label")).toString());
    EXPECT_EQ(labels, example.buttons);
}

// Taken from Branding so that the expected texts follow the name if it changes.
const QString product = Branding::productName();

// Downloading and extracting share one heading. Installing keeps the title and the version line
// but has no buttons, since it cannot be cancelled. The version line is present from found to
// installing and absent in the other stages.
INSTANTIATE_TEST_SUITE_P(Stages, UpdateSessionHeadTest,
    testing::Values(HeadCase { "checking", Stage::checking, "CHECKING",
                        upper("Looking for a newer " + product), false, { "Cancel" } },
        HeadCase { "found", Stage::found, "UPDATE AVAILABLE", upper(product) + " v2.4", true,
            { "Later", "Install and Relaunch" } },
        HeadCase {
            "downloading", Stage::downloading, "UPDATING", upper(product) + " v2.4", true, { "Cancel" } },
        HeadCase {
            "extracting", Stage::extracting, "UPDATING", upper(product) + " v2.4", true, { "Cancel" } },
        HeadCase { "installing", Stage::installing, "UPDATING", upper(product) + " v2.4", true, {} },
        HeadCase { "upToDate", Stage::upToDate, "UP TO DATE", upper("You have the newest " + product), false,
            { "OK" } },
        HeadCase { "failed", Stage::failed, "UPDATE STOPPED", "THE UPDATE DID NOT FINISH", false,
            { "Close", "Try Again" } }),
    [](const testing::TestParamInfo<HeadCase>& info) { return info.param.name; });

// An empty fraction means that no share can be given, which is different from 0.
struct ProgressCase
{
    const char* name;
    Stage stage;
    quint64 received;
    quint64 expected;
    double extraction;
    QString title;
    QString line;
    std::optional<double> fraction;
};

class UpdateSessionProgressTest : public testing::TestWithParam<ProgressCase>
{
};

TEST_P(UpdateSessionProgressTest, TitleLineAndBar)
{
    const ProgressCase& example = GetParam();
    UpdateSession session(QStringLiteral("2.3"), nullptr);
    session.setVersion(QStringLiteral("2.4"));
    session.setStage(example.stage);
    // All three values are set whatever the stage, so the table also shows that a stage ignores
    // those that are not its own: installing has 5 of 10 and 0.5 extracted, and still gives no
    // fraction.
    session.setReceived(example.received);
    session.setExpected(example.expected);
    session.setExtraction(example.extraction);
    EXPECT_EQ(session.progressTitle(), example.title);
    EXPECT_EQ(session.progressLine(), example.line);
    // An ASSERT, because the check below reads both values and must not run when the session has
    // none.
    ASSERT_EQ(session.fraction().has_value(), example.fraction.has_value());
    if (example.fraction) {
        EXPECT_NEAR(*session.fraction(), *example.fraction, 0.001);
    }
}

// A megabyte is 1,000,000 bytes here, so 3,500,000 reads as 3.5 MB. An expected size of 0 means
// unknown, which leaves out the second figure and the fraction. 3.5 / 12.8 gives 0.2734, while
// 13.0 / 12.8 would be over 1 and is held at 1.0, though the text still shows the real figures.
INSTANTIATE_TEST_SUITE_P(Stages, UpdateSessionProgressTest,
    testing::Values(ProgressCase { "sizeUnknown", Stage::downloading, 3'500'000, 0, 0, "Downloading",
                        "3.5 MB", std::nullopt },
        ProgressCase { "sizeKnown", Stage::downloading, 3'500'000, 12'800'000, 0, "Downloading",
            "3.5 MB of 12.8 MB", 0.2734 },
        ProgressCase { "moreThanExpected", Stage::downloading, 13'000'000, 12'800'000, 0, "Downloading",
            "13.0 MB of 12.8 MB", 1.0 },
        ProgressCase { "unpacking", Stage::extracting, 0, 0, 0.5, "Unpacking",
            "Checking the signature and unpacking.", 0.5 },
        ProgressCase { "installing", Stage::installing, 5, 10, 0.5, "Installing",
            product + " closes and opens again as v2.4 in a moment.", std::nullopt },
        ProgressCase { "found", Stage::found, 5, 10, 0.5, "",
            product + " closes and opens again as v2.4 in a moment.", std::nullopt }),
    [](const testing::TestParamInfo<ProgressCase>& info) { return info.param.name; });

TEST(UpdateSession, ReleaseDayIsNewYorkWhateverTheUserZone)
{
    // Fixes the language of the month's name, so the expected text does not depend on the
    // machine's locale.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // 03:00 UTC on March 6 is 22:00 on March 5 in New York, five hours behind. In Tokyo the same
    // moment is noon on March 6, and the day must still come out as March 5.
    const QDateTime released(QDate(2026, 3, 6), QTime(3, 0), QTimeZone::utc());
    EXPECT_EQ(UpdateSession::releaseDay(released), QStringLiteral("Mar 5, 2026"));
    EXPECT_EQ(UpdateSession::releaseDay(released.toTimeZone(QTimeZone(QByteArrayLiteral("Asia/Tokyo")))),
        QStringLiteral("Mar 5, 2026"));

    UpdateSession session(QStringLiteral("2.3"), nullptr);
    session.setStage(Stage::found);
    // Without a release date the line stops after the installed version; the second sentence comes
    // with setReleased().
    EXPECT_EQ(session.versionLine(), QStringLiteral("You have v2.3."));
    session.setReleased(released);
    EXPECT_EQ(session.versionLine(), QStringLiteral("You have v2.3. This one came out Mar 5, 2026."));
}

// A height of 0 gives the full 290 and not an empty list, 120 is kept as it is, and 800 is cut to
// 290.
TEST(UpdateSession, NotesListTakesItsHeightUpTo290)
{
    EXPECT_EQ(UpdateSession::notesHeight(0), 290);
    EXPECT_EQ(UpdateSession::notesHeight(120), 120);
    EXPECT_EQ(UpdateSession::notesHeight(800), 290);
}

// webLink stands for a link text in the notes block and footerLink for the link in the footer.
struct NotesCase
{
    const char* name;
    QList<ReleaseNotes::Section> notes;
    bool failed;
    bool hasURL;
    QString fallback;
    bool webLink;
    bool footerLink;
};

class UpdateSessionNotesTest : public testing::TestWithParam<NotesCase>
{
};

TEST_P(UpdateSessionNotesTest, NotesBlockAndLinks)
{
    const NotesCase& example = GetParam();
    UpdateSession session(QStringLiteral("2.3"), nullptr);
    session.setStage(Stage::found);
    session.setNotes(example.notes);
    session.setNotesFailed(example.failed);
    if (example.hasURL)
        session.setNotesURL(QUrl(QStringLiteral("https://example.org/notes.html")));
    EXPECT_EQ(session.notesFallback(), example.fallback);
    EXPECT_EQ(!session.notesLinkText().isEmpty(), example.webLink);
    EXPECT_EQ(session.footerLink(), example.footerLink);
    EXPECT_EQ(session.noteSections().size(), example.notes.size());
}

// The page's link has one place at a time: in the notes block while there are no notes, and in the
// footer once there are. The loading text needs an address and no failure, and a failure without
// an address shows its text but no link.
INSTANTIATE_TEST_SUITE_P(Cases, UpdateSessionNotesTest,
    testing::Values(NotesCase { "nothing", {}, false, false, "", false, false },
        NotesCase { "loading", {}, false, true, "Loading what's new…", true, false },
        NotesCase {
            "failedWithPage", {}, true, true, "The notes for this version did not load here.", true, false },
        NotesCase { "failedWithoutPage", {}, true, false, "The notes for this version did not load here.",
            false, false },
        NotesCase { "notesAndPage", { { "New", { "x" } } }, false, true, "", false, true },
        NotesCase { "notesWithoutPage", { { "New", { "x" } } }, false, false, "", false, false }),
    [](const testing::TestParamInfo<NotesCase>& info) { return info.param.name; });

TEST(UpdateSession, UntitledSectionIsWhatsNewAndOnlyWebLinksSurvive)
{
    UpdateSession session(QStringLiteral("2.3"), nullptr);
    session.setStage(Stage::found);
    // An empty heading is allowed and gets a standard title. The one item mixes a web link, a file
    // link and bold text, so a single pass shows that the first becomes a link, the second does
    // not, and the bold text still comes out as a b element.
    session.setNotes(
        { { "", { "See [site](https://example.org) and [file](file:///etc/passwd) **now**" } } });
    const QVariantMap card = session.noteSections().value(0).toMap();
    EXPECT_EQ(card.value(QStringLiteral("heading")).toString(), QStringLiteral("What's New"));
    const QString item = card.value(QStringLiteral("items")).toStringList().value(0);
    EXPECT_TRUE(item.contains(QStringLiteral("href=\"https://example.org\""))) << qPrintable(item);
    EXPECT_FALSE(item.contains(QStringLiteral("file:"))) << qPrintable(item);
    EXPECT_TRUE(item.contains(QStringLiteral("<b>now</b>"))) << qPrintable(item);
}

TEST(UpdateSession, ANotesLinkOnlyEverLeadsToAWebPage)
{
    // However a link is written, what the window can open is an http or https page.
    const char* const items[] = {
        "See [n](https://example.org/a [click here](file:///home/user/Downloads/run.desktop))",
        "See [n](https://example.org/a [here](lumivane://settings/log))",
        "[here](lumivane://settings/log)",
        "[run](javascript:alert(1))",
        "[no scheme](//example.org/a)",
        "[home](file:///home/user)",
        "*[x](data:text/html,hi)*",
    };
    // Captures the target of each link in the finished HTML, which is what a click would open, and
    // not the address as it was written in the Markdown.
    static const QRegularExpression href(QStringLiteral("href=\"([^\"]*)\""));
    for (const char* markdown : items) {
        const QString text = UpdateSession::itemText(QString::fromUtf8(markdown));
        // An item that gives no link at all passes, since plain text opens nothing. An address
        // without a scheme that did become a link would fail, because its scheme reads as empty.
        for (auto it = href.globalMatch(text); it.hasNext();) {
            const QString scheme = QUrl(it.next().captured(1)).scheme();
            EXPECT_TRUE(scheme == u"https" || scheme == u"http") << markdown << " gives " << qPrintable(text);
        }
    }
    // Without this check the loop above would also pass if itemText() made no links whatever. It
    // shows too that http is accepted inside notes, unlike for the notes page.
    EXPECT_TRUE(UpdateSession::itemText(QStringLiteral("[a](http://example.org/a)"))
                    .contains(QStringLiteral("href=\"http://example.org/a\"")));
}

TEST(UpdateSession, TheNotesPageIsTakenOnlyWhenItIsHttps)
{
    const struct
    {
        const char* address;
        bool taken;
    } cases[] = {
        { "https://example.org/notes.html", true },
        { "http://example.org/notes.html", false },
        { "file:///home/user/Downloads/run.desktop", false },
        { "lumivane://settings/log", false },
        { "https:notes.html", false },
    };
    // The last case has the right scheme but no host, so looking at the scheme alone would not be
    // enough.
    for (const auto& c : cases) {
        UpdateSession session(QStringLiteral("2.3"), nullptr);
        std::optional<QUrl> opened;
        // Stands in for opening a browser and remembers the address. It stays empty when
        // openNotes() has no page to open.
        session.openUrl = [&](const QUrl& url) { opened = url; };
        session.setStage(Stage::found);
        session.setNotesURL(QUrl(QString::fromLatin1(c.address)));
        session.openNotes();
        EXPECT_EQ(session.notesURL().has_value(), c.taken) << c.address;
        EXPECT_EQ(!session.notesLinkText().isEmpty(), c.taken) << c.address;
        EXPECT_EQ(opened.has_value(), c.taken) << c.address;
    }
}

TEST(UpdateSession, AnItemOfOpenersWithoutClosersShowsInOnePass)
{
    // 409,600 openers and not one closer. Searching the rest of the text again for each of them
    // would take about 84 billion steps, so the item must be handled without going back, and it
    // must come out unchanged.
    const QString brackets(400 * 1024, u'[');
    UpdateSession session(QStringLiteral("2.3"), nullptr);
    session.setStage(Stage::found);
    session.setNotes({ { "", { brackets } } });
    const QVariantMap card = session.noteSections().value(0).toMap();
    EXPECT_EQ(card.value(QStringLiteral("items")).toStringList(), QStringList { brackets });
}

TEST(UpdateSession, ButtonsCallTheirCallbacks)
{
    UpdateSession session(QStringLiteral("2.3"), nullptr);
    QStringList called;
    session.onInstall = [&] { called << "install"; };
    session.onLater = [&] { called << "later"; };
    session.onCancel = [&] { called << "cancel"; };
    session.onClose = [&] { called << "close"; };
    session.onRetry = [&] { called << "retry"; };
    // No stage is set first, so press() goes by the name alone. The unknown name calls nothing,
    // which leaves five entries for six presses.
    for (const char* action : { "install", "later", "cancel", "close", "retry", "unknown" })
        session.press(QString::fromLatin1(action));
    EXPECT_EQ(called, QStringList({ "install", "later", "cancel", "close", "retry" }));
}

} // namespace
} // namespace Lumivane
