/*
 * Drives the report model through its phases (writing, sending, sent, saved, emailed, failed) and
 * checks the texts, the recorded lines and the draft after each step. The services given to the
 * model are lambdas of a fixture that record what they get, while a fake endpoint holds each send
 * until the test answers it. The draft is shared between fixture and model, so its text and its
 * count of sends can still be read when the model is gone. A test changes the config first, then
 * makes the model, acts on it, and answers a send only after starting it.
 */
#include "Reports/ReportModel.h"

#include "Deck/CopiedFlag.h"
#include "Platform/Simulated/VirtualClock.h"
#include "Reports/ReportDraft.h"
#include "common/RunUntil.h"

#include <QCoroSignal>
#include <QCoroTask>
#include <gtest/gtest.h>
#include <memory>

using namespace Lumivane;

namespace {

const ReportFacts facts { QStringLiteral("com.example.app"), QStringLiteral("1.2.0"), QStringLiteral("42"),
    QStringLiteral("Debian GNU/Linux 12"), QStringLiteral("LENOVO 20XW") };

// A send held until the test answers it.
class FakeEndpoint final : public QObject
{
    Q_OBJECT

public:
    // A QCoro task runs at once up to its first suspension, so the request is in the list as soon
    // as post() has been called. It is taken by value because the coroutine outlives the caller's
    // expression.
    QCoro::Task<ReportReply> post(ReportRequest request)
    {
        requests.push_back(std::move(request));
        // A signal is not remembered for later listeners, so the send must already be suspended
        // here when answer() emits. The reply is read only after the wait, from the shared field.
        co_await qCoro(this, &FakeEndpoint::answered);
        co_return reply;
    }
    // Answers the send under way and waits until its outcome has landed.
    void answer(ReportReply answer)
    {
        // Set before the signal, because the resumed post() reads it from the field.
        reply = std::move(answer);
        Q_EMIT answered();
        // Calling an empty std::function throws, so landed is tested first. The event loop has to
        // run here for the model to take the reply and finish the send.
        Testing::runUntil([this] { return landed && landed(); });
    }

    // Tells when the outcome of a send has been dealt with; the fixture sets it.
    std::function<bool()> landed;

    std::vector<ReportRequest> requests;
    ReportReply reply;

Q_SIGNALS:
    // The class is declared in a .cpp file, so the code moc generates for this signal comes in
    // through the ReportModelTest.moc include further down; without that include the test would
    // not link.
    void answered();
};

// A model with recorded surroundings. The lambdas capture this and the services point at the
// clock, so the fixture has to stay in place and outlive the models made from it; tests declare it
// before the model for that reason.
struct Fixture
{
    explicit Fixture(bool desktopWorks = true, bool withEmail = true, bool withConsent = false)
        : desktopWorks(desktopWorks)
    {
        config = ReportConfig {
            .appName = QStringLiteral("Lumivane"),
            .appToken = QStringLiteral("tok"),
            .endpoint = QUrl(QStringLiteral("https://reports.example/report")),
            .installID =
                [this] {
                    ++installIDCalls;
                    return QStringLiteral("id-1");
                },
            .diagnostics = [] { return QStringLiteral("log\n"); },
            .fallbackPage = QUrl(QStringLiteral("https://example.com/report")),
            .record = [this](const QString& line) { lines.push_back(line); },
            .consent = std::nullopt,
            .supportEmail
            = withEmail ? std::optional<QString>(QStringLiteral("help@example.com")) : std::nullopt,
        };
        // Without this the config keeps no consent at all, which is a different case from a
        // consent that is stored as off.
        if (withConsent) {
            config.consent = ReportConsent { .get = [this] { return stored; },
                .set =
                    [this](bool allowed) {
                        stored = allowed;
                        // Goes into the same list as the lines the model records, so the order of
                        // the list shows which came first, storing or recording.
                        lines.push_back(QStringLiteral("(stored)"));
                    } };
        }
        // Asks the draft and not the model, so answer() can also wait for a send whose model is
        // held by nothing but that send.
        endpoint.landed = [this] { return draft->sendsUnderWay() == 0; };
        services = ReportServices {
            .post = [this](ReportRequest request) { return endpoint.post(std::move(request)); },
            .saveFile = [this](const QString& report, const QString&) -> std::optional<QString> {
                // Recorded before the Desktop is asked, so the list also counts a save that fails.
                // Its size numbers the files: the first save gives Lumivane-report-1.txt, the
                // second Lumivane-report-2.txt.
                saved.push_back(report);
                // this-> is needed: the constructor's parameter has the same name and is not
                // captured, and it is gone by the time this runs.
                if (!this->desktopWorks)
                    return std::nullopt;
                return QStringLiteral("/home/u/Desktop/Lumivane-report-%1.txt").arg(saved.size());
            },
            .compose =
                [this](const QString& to, const QString& subject, const QString& file,
                    std::function<void()> notTaken) {
                    // Joined with bars so that one comparison checks all three values. An empty
                    // address leaves a leading bar, as in "|subject|file".
                    composed.push_back(to + QLatin1Char('|') + subject + QLatin1Char('|') + file);
                    // Kept and not called, so the test decides: leaving it alone stands for a mail
                    // that was taken. The next mail replaces it, so a test that needs an earlier
                    // one copies it first.
                    mailNotTaken = std::move(notTaken);
                },
            .copyText = [this](const QString& text) { clipboard = text; },
            .reveal =
                [this](const QString& file, std::function<void()> nothingShowed) {
                    revealed.push_back(file);
                    fileNotShown = std::move(nothingShowed);
                },
            .openURL = [](const QUrl&) {},
            .facts = [] { return facts; },
            .clock = &clock,
        };
    }

    // Each call makes a new model over the same draft, services and lists, so file numbers run on
    // from one model to the next within a fixture.
    std::shared_ptr<ReportModel> make(const QString& text = {})
    {
        return ReportModel::make(config, services, draft, text);
    }

    bool desktopWorks;
    bool stored = false;
    int installIDCalls = 0;
    VirtualClock clock;
    FakeEndpoint endpoint;
    std::shared_ptr<ReportDraft> draft = std::make_shared<ReportDraft>();
    ReportConfig config;
    ReportServices services;
    std::vector<QString> lines;
    std::vector<QString> saved;
    std::vector<QString> composed;
    std::vector<QString> revealed;
    // What the last mail and the last reveal call when nothing took them.
    std::function<void()> mailNotTaken;
    std::function<void()> fileNotShown;
    QString clipboard;
};

// Stands alone when the user asked for a file, and follows the reason and a space when a send had
// failed first.
const QString notSaved
    = QStringLiteral("Lumivane could not write a file to your Desktop either, so the report was not saved.");

} // namespace

TEST(ReportModelTest, SendingEndsByWhatTheEndpointSaid)
{
    struct Case
    {
        const char* name;
        ReportReply reply;
        bool desktopWorks;
        ReportPhase phase;
        QString line;
        QString draftAfter;
    };
    const QString file = QStringLiteral("/home/u/Desktop/Lumivane-report-1.txt");
    // A reply starts with the transport error, if there was one, and has the status and the body
    // after it. Status 200 with a string id ends as sent; 200 with {"ok":true} does not, and is
    // saved with the status as the reason; 500 with an error text is saved with that text. The
    // draft is emptied once the report is sent or written to a file, and keeps its text only when
    // both went wrong.
    const Case cases[] = {
        { "accepted", { std::nullopt, true, 200, R"({"id":"R-1"})" }, true,
            ReportPhase::sent(QStringLiteral("R-1")), QStringLiteral("report sent as R-1"), QString() },
        { "2xx without a string id", { std::nullopt, true, 200, R"({"ok":true})" }, true,
            ReportPhase::saved(file, QStringLiteral("Orrewick answered 200.")),
            QStringLiteral("report not sent (Orrewick answered 200.); saved Lumivane-report-1.txt"),
            QString() },
        { "error", { std::nullopt, true, 500, R"({"error":"down"})" }, true,
            ReportPhase::saved(file, QStringLiteral("Orrewick said: down.")),
            QStringLiteral("report not sent (Orrewick said: down.); saved Lumivane-report-1.txt"),
            QString() },
        { "transport", { QStringLiteral("Connection refused") }, true,
            ReportPhase::saved(file, QStringLiteral("Could not reach Orrewick (Connection refused).")),
            QStringLiteral("report not sent (Could not reach Orrewick (Connection refused).); saved "
                           "Lumivane-report-1.txt"),
            QString() },
        { "no Desktop", { QStringLiteral("Connection refused") }, false,
            ReportPhase::failed(QStringLiteral("Could not reach Orrewick (Connection refused). ") + notSaved),
            QStringLiteral("report not sent (Could not reach Orrewick (Connection refused).); saved nothing"),
            QStringLiteral("It flickers.") },
    };
    for (const Case& c : cases) {
        // A new fixture for each case, so the file is number 1 and the list holds a single
        // request.
        Fixture f(c.desktopWorks);
        auto model = f.make();
        model->setText(QStringLiteral("It flickers."));
        model->send();
        // Checked before any answer: send() has to change the phase, record its line and mark the
        // draft as unsent work before it returns.
        EXPECT_EQ(model->phase(), ReportPhase::sending()) << c.name;
        EXPECT_EQ(f.lines, std::vector<QString> { QStringLiteral("sending report") }) << c.name;
        EXPECT_TRUE(f.draft->holdsUnsentWork()) << c.name;
        f.endpoint.answer(c.reply);
        EXPECT_EQ(model->phase(), c.phase) << c.name;
        if (c.phase.kind == ReportPhase::Kind::saved) {
            // Saved because the send failed: what was written is safe.
            EXPECT_EQ(model->savedCardTitle(), QStringLiteral("Nothing is lost")) << c.name;
        }
        EXPECT_EQ(f.lines.back(), c.line) << c.name;
        EXPECT_EQ(f.draft->text(), c.draftAfter) << c.name;
        EXPECT_EQ(f.draft->sendsUnderWay(), 0) << c.name;
        // The request went with the token and the body made from the collected values.
        ASSERT_EQ(f.endpoint.requests.size(), 1u) << c.name;
        EXPECT_EQ(f.endpoint.requests[0].appToken, QStringLiteral("tok"));
        EXPECT_TRUE(f.endpoint.requests[0].body.contains(R"("installId":"id-1")"));
    }
}

TEST(ReportModelTest, OperationsOutsideTheirPhaseDoNothing)
{
    Fixture f;
    auto model = f.make(QStringLiteral("  \n "));
    // Blank text: nothing to send or e-mail.
    model->send();
    model->emailInstead();
    EXPECT_EQ(model->phase(), ReportPhase::writing());
    EXPECT_FALSE(model->canSend());
    EXPECT_FALSE(model->canEmail());
    model->setText(QStringLiteral("It flickers."));
    // Sending needs the switch only when a consent is kept; here it is on from the start.
    EXPECT_TRUE(model->canSend());
    // Neither has anything to go back from while the report is still being written.
    model->backToWriting();
    model->tryAgain();
    EXPECT_EQ(model->phase(), ReportPhase::writing());
    model->send();
    // A second send, and e-mail, while the first is under way.
    model->send();
    model->emailInstead();
    // Exactly one request shows that the second send was dropped, not queued behind the first.
    EXPECT_EQ(f.endpoint.requests.size(), 1u);
    EXPECT_TRUE(f.composed.empty());
    f.endpoint.answer({ std::nullopt, true, 200, R"({"id":"R-1"})" });
    // Sent is final.
    model->backToWriting();
    model->tryAgain();
    model->send();
    EXPECT_EQ(model->phase(), ReportPhase::sent(QStringLiteral("R-1")));
    // The whole list is compared, so an ignored operation may not leave a line either.
    EXPECT_EQ(f.lines,
        (std::vector<QString> { QStringLiteral("sending report"), QStringLiteral("report sent as R-1") }));
}

TEST(ReportModelTest, EmailingSavesTheReportAndComesBack)
{
    Fixture f;
    auto model = f.make();
    model->setText(QStringLiteral("It flickers."));
    model->emailInstead();
    const QString file = QStringLiteral("/home/u/Desktop/Lumivane-report-1.txt");
    EXPECT_EQ(model->phase(), ReportPhase::emailed(file));
    EXPECT_EQ(f.composed,
        std::vector<QString> { QStringLiteral("help@example.com|Lumivane problem report|") + file });
    // The file now holds the report, so the draft lets go of the text; going back below has to put
    // it there again.
    EXPECT_EQ(f.draft->text(), QString());
    EXPECT_EQ(f.lines.back(), QStringLiteral("report saved for email as Lumivane-report-1.txt"));
    model->showFile();
    EXPECT_EQ(f.revealed, std::vector<QString> { file });
    model->backToWriting();
    EXPECT_EQ(model->phase(), ReportPhase::writing());
    EXPECT_EQ(f.draft->text(), QStringLiteral("It flickers."));
    EXPECT_EQ(f.lines.back(), QStringLiteral("report back from email"));

    // Without a Desktop the text stays, and Try Again goes back to writing.
    Fixture broken(false);
    auto failing = broken.make();
    failing->setText(QStringLiteral("It flickers."));
    failing->emailInstead();
    EXPECT_EQ(failing->phase(), ReportPhase::failed(notSaved));
    EXPECT_EQ(broken.lines.back(), QStringLiteral("report not saved for email"));
    EXPECT_EQ(broken.draft->text(), QStringLiteral("It flickers."));
    failing->tryAgain();
    EXPECT_EQ(failing->phase(), ReportPhase::writing());

    // Without a support address there is no e-mail.
    Fixture noEmail(true, false);
    auto plain = noEmail.make();
    plain->setText(QStringLiteral("It flickers."));
    // The endpoint is still set here. With no endpoint, a missing address does not stop the mail,
    // as the next test shows.
    plain->emailInstead();
    EXPECT_EQ(plain->phase(), ReportPhase::writing());
    EXPECT_TRUE(noEmail.lines.empty());
}

TEST(ReportModelTest, WithoutAnEndpointTheReportIsSavedCopiedOrMailedToWhomeverTheUserPicks)
{
    Fixture f(true, false);
    // An empty URL means there is no endpoint. It has to be set before make(), which hands the
    // config to the model.
    f.config.endpoint = QUrl();
    auto model = f.make();
    // Saving needs text, just as sending does: the draft is still empty, so save() may not write a
    // file.
    EXPECT_FALSE(model->canSave());
    model->save();
    EXPECT_TRUE(f.saved.empty());
    model->setText(QStringLiteral("It flickers."));
    // Text alone is not enough to send without an endpoint; saving and mailing take its place.
    EXPECT_FALSE(model->canSend());
    EXPECT_TRUE(model->canSave());
    EXPECT_TRUE(model->canEmail());

    // Saved: the saved outcome names the file and says why it was not sent.
    model->save();
    const QString file = QStringLiteral("/home/u/Desktop/Lumivane-report-1.txt");
    EXPECT_EQ(model->phase(),
        ReportPhase::saved(file, ReportModel::savedWithoutEndpoint(QStringLiteral("Lumivane"))));
    // Saved by hand is done: its card does not speak of something lost.
    EXPECT_EQ(model->savedCardTitle(), QStringLiteral("Your report"));
    ASSERT_EQ(f.saved.size(), 1u);
    EXPECT_TRUE(f.saved.front().contains(QStringLiteral("It flickers.")));
    EXPECT_EQ(f.draft->text(), QString());
    EXPECT_EQ(f.lines.back(), QStringLiteral("report saved as Lumivane-report-1.txt"));
    // The phase is no longer writing, so a second press may not write a second file.
    model->save();
    EXPECT_EQ(f.saved.size(), 1u) << "saved is an outcome";

    // Mailed: no recipient, the user picks one.
    auto mailed = f.make(QStringLiteral("It flickers."));
    mailed->emailInstead();
    EXPECT_EQ(mailed->phase(), ReportPhase::emailed(QStringLiteral("/home/u/Desktop/Lumivane-report-2.txt")));
    EXPECT_EQ(f.composed,
        std::vector<QString> {
            QStringLiteral("|Lumivane problem report|/home/u/Desktop/Lumivane-report-2.txt") });
    EXPECT_TRUE(mailed->emailedCaption().startsWith(QStringLiteral("A new mail has it attached")));

    // Copied: the whole report on the clipboard, and "Copied" to say so.
    auto copied = f.make(QStringLiteral("It flickers."));
    // Reaches the copy by its name, where other tests call copyReport() directly.
    copied->trigger(QStringLiteral("copyReport"));
    EXPECT_TRUE(f.clipboard.contains(QStringLiteral("It flickers.")));
    EXPECT_TRUE(copied->copied());
    // Moves the virtual clock by the full hold time, so the label has to go without a real wait.
    f.clock.advance(CopiedFlag::holdTime);
    EXPECT_FALSE(copied->copied());

    // A Desktop that takes no file: nothing is lost, the text stays.
    Fixture broken(false, false);
    broken.config.endpoint = QUrl();
    auto failing = broken.make();
    failing->setText(QStringLiteral("It flickers."));
    failing->save();
    EXPECT_EQ(failing->phase(), ReportPhase::failed(notSaved));
    EXPECT_EQ(broken.draft->text(), QStringLiteral("It flickers."));

    // With an endpoint there is no saving by hand.
    Fixture served;
    // There is text, so only the endpoint can be what rules saving out.
    auto sending = served.make(QStringLiteral("It flickers."));
    EXPECT_FALSE(sending->canSave());
    sending->save();
    EXPECT_EQ(sending->phase(), ReportPhase::writing());
}

TEST(ReportModelTest, ClosingTheWindowMidSendStillLandsTheOutcome)
{
    Fixture f;
    // Watches the model without keeping it alive, so it can tell whether something else does.
    std::weak_ptr<ReportModel> watched;
    {
        // The only pointer the test holds ends with this block, as when the window closes, and the
        // send has not been answered yet.
        auto model = f.make();
        model->setText(QStringLiteral("It flickers."));
        watched = model;
        model->send();
    }
    // The window and its hold on the report are gone; the send still holds it, and counts as work.
    ASSERT_FALSE(watched.expired());
    EXPECT_TRUE(f.draft->holdsUnsentWork());
    EXPECT_EQ(f.draft->text(), QStringLiteral("It flickers."));
    f.endpoint.answer({ std::nullopt, true, 200, R"({"id":"R-9"})" });
    EXPECT_EQ(f.lines.back(), QStringLiteral("report sent as R-9"));
    EXPECT_EQ(f.draft->text(), QString());
    EXPECT_FALSE(f.draft->holdsUnsentWork());
    // The finished send has let go of the model. If it were still alive here, something such as a
    // reference cycle would be holding it.
    EXPECT_TRUE(watched.expired());
}

TEST(ReportModelTest, TheSwitchIsStoredBeforeItIsRecorded)
{
    // The third argument adds the consent, with get and set bound to f.stored, so the model starts
    // from the value set on the next line.
    Fixture f(true, true, true);
    f.stored = true;
    auto model = f.make();
    EXPECT_TRUE(model->sendingAllowed());
    model->setSendingAllowed(false);
    EXPECT_FALSE(f.stored);
    // "(stored)" has to come first: the line about the switch may be recorded only when the new
    // value is already kept.
    EXPECT_EQ(f.lines,
        (std::vector<QString> { QStringLiteral("(stored)"), QStringLiteral("report sending switched off") }));
    EXPECT_FALSE(model->canSend());

    // With no consent in the config the switch starts on and still works, but there is nothing to
    // store to, so the list has no "(stored)" line.
    Fixture unboundFixture;
    auto unbound = unboundFixture.make();
    EXPECT_TRUE(unbound->sendingAllowed());
    unbound->setSendingAllowed(false);
    EXPECT_EQ(unboundFixture.lines, std::vector<QString> { QStringLiteral("report sending switched off") });
}

TEST(ReportModelTest, CopyingPutsTheWholeReportOrTheNumberOnTheClipboard)
{
    Fixture f;
    auto model = f.make(QStringLiteral("   "));
    model->copyReport();
    // Copying is allowed with blank text, unlike sending. The three spaces may not show up:
    // nothing but line breaks stands between the heading and the diagnostics, which are the
    // fixture's "log" line.
    EXPECT_TRUE(f.clipboard.contains(QStringLiteral("What happened:\n\n\n===== diagnostics =====\nlog\n")));
    EXPECT_EQ(f.lines.back(), QStringLiteral("report copied"));
    // Puts the model straight into the sent phase, so there is a number to copy without going
    // through a send.
    model->setPhase(ReportPhase::sent(QStringLiteral("R-5")));
    model->copyReportID();
    EXPECT_EQ(f.clipboard, QStringLiteral("R-5"));
    EXPECT_TRUE(model->copied());
    // Nothing here advances the clock by hand; the label has to go by itself while the event loop
    // runs.
    EXPECT_TRUE(Testing::runUntil([&] { return !model->copied(); }));
}

TEST(ReportModelTest, TheCopiedLabelLastsFromTheFirstPress)
{
    Fixture f;
    // Time now moves only through advance(), so the steps below are exact.
    f.clock.setAutoAdvance(false);
    auto model = f.make();
    model->setPhase(ReportPhase::sent(QStringLiteral("R-5")));
    model->copyReportID();
    f.clock.advance(std::chrono::milliseconds(1000));
    // The second press comes at 1000 ms. Counted from the first press the label ends at 1500 ms:
    // it is still there at 1000 + 499 = 1499 and gone 1 ms later. Had the second press started the
    // time again, it would last until 2500 ms.
    model->copyReportID();
    EXPECT_TRUE(model->copied());
    f.clock.advance(std::chrono::milliseconds(499));
    EXPECT_TRUE(model->copied());
    f.clock.advance(std::chrono::milliseconds(1));
    EXPECT_FALSE(model->copied());
    // Reaches 2500 ms, where a hold counted from the second press would end; the label has to stay
    // off there too.
    f.clock.advance(std::chrono::milliseconds(1000));
    EXPECT_FALSE(model->copied());
}

#include "ReportModelTest.moc"

TEST(ReportModelTest, AMailNoProgramTookSaysWhereTheFileIsAndWhereItCanGo)
{
    struct Case
    {
        const char* name;
        bool withEmail;
        bool taken;
        QString caption;
        QString note;
        bool wholePath;
    };
    const QString opened = QStringLiteral("Changed your mind? Go back, and close the mail that opened.");
    const QString back = QStringLiteral("Changed your mind? Go back to your report.");
    // The support address decides whom the caption names, and whether the mail was taken decides
    // the rest: the title, the note, and whether the file is shown by its name or by its whole
    // path.
    const std::vector<Case> cases {
        { "taken, to the support address", true, true,
            QStringLiteral("A new mail to help@example.com has it attached. If no mail opened, attach this "
                           "file from your Desktop:"),
            opened, false },
        { "taken, to whomever the user picks", false, true,
            QStringLiteral(
                "A new mail has it attached: choose who it goes to. If no mail opened, attach this "
                "file from your Desktop:"),
            opened, false },
        { "not taken, with a support address", true, false,
            QStringLiteral("No mail program opened. To send the report, attach this file to a mail to "
                           "help@example.com:"),
            back, true },
        { "not taken, without one", false, false,
            QStringLiteral("No mail program opened. To send the report, attach this file to a mail to the "
                           "support address of whoever gave you Lumivane:"),
            back, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f(true, c.withEmail);
        // Without an endpoint the mail is also possible with no support address, which two of the
        // cases need.
        f.config.endpoint = QUrl();
        auto model = f.make(QStringLiteral("It flickers."));
        model->emailInstead();
        const QString file = QStringLiteral("/home/u/Desktop/Lumivane-report-1.txt");
        ASSERT_EQ(model->phase(), ReportPhase::emailed(file));
        // Calling an empty std::function throws, so the test stops here if the model passed no
        // callback.
        ASSERT_TRUE(f.mailNotTaken);
        if (!c.taken)
            f.mailNotTaken();
        EXPECT_EQ(model->emailedTitle(),
            c.taken ? QStringLiteral("Ready to email") : QStringLiteral("No mail opened"));
        EXPECT_EQ(model->emailedCaption(), c.caption);
        EXPECT_EQ(model->emailedNote(), c.note);
        EXPECT_EQ(model->fileShown(), c.wholePath ? file : QStringLiteral("Lumivane-report-1.txt"));

        // An answer about a file the page no longer shows changes nothing.
        const std::function<void()> first = f.mailNotTaken;
        model->backToWriting();
        // Works because going back restored the text. It saves again, so the page now shows file
        // number 2.
        model->emailInstead();
        first();
        // The first file's answer is late, so the second mail still counts as taken: the note
        // speaks of an opened mail and the file goes by its short name.
        EXPECT_EQ(model->emailedNote(), opened);
        EXPECT_EQ(model->fileShown(), QStringLiteral("Lumivane-report-2.txt"));
    }

    // Nor does one that comes after the window's model has gone.
    Fixture f;
    auto model = f.make(QStringLiteral("It flickers."));
    model->emailInstead();
    const std::function<void()> late = f.mailNotTaken;
    // Drops the only pointer to the model while the callback is still around. The call below has
    // no expectation after it; the test passes if it returns without touching the model that is
    // gone.
    model.reset();
    late();
}

TEST(ReportModelTest, AFileNothingShowedIsNamedByItsWholePath)
{
    struct Case
    {
        const char* name;
        bool shown;
        QString body;
        QString file;
    };
    const QString file = QStringLiteral("/home/u/Desktop/Lumivane-report-1.txt");
    const std::vector<Case> cases {
        { "shown", true,
            QStringLiteral(
                "Everything you wrote, and what Lumivane attached, is in this file on your Desktop:"),
            QStringLiteral("Lumivane-report-1.txt") },
        { "nothing showed it", false, QStringLiteral("No file manager showed the file. It is here:"), file },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f(true, false);
        // Saving by hand is possible only without an endpoint, and save() is how this test gets a
        // file to show.
        f.config.endpoint = QUrl();
        auto model = f.make(QStringLiteral("It flickers."));
        model->save();
        ASSERT_EQ(model->phase().file, file);
        model->showFile();
        ASSERT_EQ(f.revealed, std::vector<QString> { file });
        ASSERT_TRUE(f.fileNotShown);
        // Not calling it stands for a file manager that showed the file. Once it is called, the
        // text says where the file is, and the page gives the whole path so the user can find it
        // by hand.
        if (!c.shown)
            f.fileNotShown();
        EXPECT_EQ(model->savedBody(), c.body);
        EXPECT_EQ(model->fileShown(), c.file);
    }
}
