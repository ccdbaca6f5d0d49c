/*
 * Checks how a report file is mailed and shown on a Linux desktop, and which fallback runs when a
 * mail program or a file manager is not there. A private bus takes the place of the session bus,
 * with a mocked file manager only in the first test, and a recording runner takes the place of
 * starting real programs. What the bus answers arrives through the event loop, so the tests wait
 * with runUntil for a number of calls or starts before they look at the details. The fixture owns
 * the bus and the list of starts, and each mailer is a local that is gone before them.
 */
#include "Reports/ReportMailer.h"

#include "common/PrivateBus.h"
#include "common/RunUntil.h"

#include <QUrlQuery>
#include <gtest/gtest.h>

using namespace Lumivane;
using namespace Lumivane::Testing;

namespace {

const QString fileManager = QStringLiteral("org.freedesktop.FileManager1");
const QString fileManagerPath = QStringLiteral("/org/freedesktop/FileManager1");
const QString file = QStringLiteral("/home/u/Desktop/Lumivane-report-2026-10-01-0712.txt");

struct Started
{
    QString program;
    QStringList arguments;
    // Compares the program and then the arguments in order, which lets EXPECT_EQ match a whole
    // start or a whole list of starts.
    bool operator==(const Started&) const = default;
};

class ReportMailerTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // GTEST_SKIP returns from SetUp and keeps the test body from running, so a machine without
        // the bus tools reports a skip and the bus is not started.
        if (const QString missing = PrivateBus::missingTools(); !missing.isEmpty())
            GTEST_SKIP() << missing.toStdString();
        ASSERT_TRUE(bus.start()) << bus.error().toStdString();
    }

    // Which programs fail: the mail program, unless there is one; the opener, unless it has a handler.
    ReportMailer::Runner runner(bool mailProgram = true, bool opener = true)
    {
        return [this, mailProgram, opener](
                   const QString& program, const QStringList& arguments, std::function<void()> failed) {
            // Recorded before the outcome is decided, so a program that fails is counted too. The
            // failure is reported within this same call, so a test that sees the entry in the list
            // knows the mailer has already been told.
            started.push_back({ program, arguments });
            // Any program other than xdg-email follows opener, so the mail link and the folder
            // succeed or fail together.
            const bool works = program == QLatin1String("xdg-email") ? mailProgram : opener;
            if (!works)
                failed();
        };
    }

    PrivateBus bus;
    std::vector<Started> started;
};

} // namespace

TEST_F(ReportMailerTest, MailsTheFileAndShowsItInTheFileManager)
{
    ASSERT_TRUE(bus.startMock(fileManager, fileManagerPath, fileManager)) << bus.error().toStdString();
    // "ass" is the D-Bus signature for an array of strings, here the file URLs, followed by one
    // more string.
    ASSERT_TRUE(bus.addMethod(
        fileManager, fileManagerPath, fileManager, QStringLiteral("ShowItems"), QStringLiteral("ass"), {}));
    const ReportMailer mailer(bus.connection(), runner());
    mailer.compose(QStringLiteral("help@example.com"), QStringLiteral("Lumivane problem report"), file);
    mailer.reveal(file);
    // One call comes from compose() and one from reveal().
    ASSERT_TRUE(runUntil([&] {
        return bus.methodCalls(fileManager, fileManagerPath, QStringLiteral("ShowItems")).size() == 2;
    }));
    // The list holds a single start: the file manager took both calls, so no xdg-open for the
    // folder may follow.
    EXPECT_EQ(started,
        (std::vector<Started> { { QStringLiteral("xdg-email"),
            { QStringLiteral("--subject"), QStringLiteral("Lumivane problem report"),
                QStringLiteral("--body"),
                QStringLiteral("What happened, and the app's log, are in the attached file."),
                QStringLiteral("--attach"), file, QStringLiteral("help@example.com") } } }));
    const std::vector<QVariantList> calls
        = bus.methodCalls(fileManager, fileManagerPath, QStringLiteral("ShowItems"));
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].value(0).toStringList(),
        QStringList { QStringLiteral("file:///home/u/Desktop/Lumivane-report-2026-10-01-0712.txt") });
}

TEST_F(ReportMailerTest, WithoutAMailProgramOrFileManagerAMailLinkAndTheFolder)
{
    const ReportMailer mailer(bus.connection(), runner(false));
    mailer.compose(QStringLiteral("help@example.com"), QStringLiteral("Lumivane problem report"), file);
    // The mail program, the link, and the folder once the bus said there is no file manager.
    ASSERT_TRUE(runUntil([this] { return started.size() == 3; }));
    EXPECT_EQ(started[0].program, QStringLiteral("xdg-email"));
    EXPECT_EQ(started[1].program, QStringLiteral("xdg-open"));
    // value(0) gives an empty string when there are no arguments, so a wrong start fails the
    // checks below instead of indexing out of range.
    const QUrl link(started[1].arguments.value(0));
    EXPECT_EQ(link.scheme(), QStringLiteral("mailto"));
    EXPECT_EQ(link.path(), QStringLiteral("help@example.com"));
    const QUrlQuery query(link);
    // FullyDecoded turns escapes such as %20 back into characters, so the comparison can use plain
    // text.
    EXPECT_EQ(query.queryItemValue(QStringLiteral("subject"), QUrl::FullyDecoded),
        QStringLiteral("Lumivane problem report"));
    EXPECT_EQ(query.queryItemValue(QStringLiteral("body"), QUrl::FullyDecoded),
        QStringLiteral("Attached: Lumivane-report-2026-10-01-0712.txt, from my Desktop."));
    EXPECT_EQ(
        started.back(), (Started { QStringLiteral("xdg-open"), { QStringLiteral("/home/u/Desktop") } }));
}

TEST_F(ReportMailerTest, WithoutAnAddressTheMailHasNoRecipient)
{
    const ReportMailer mailer(bus.connection(), runner(false));
    mailer.compose(QString(), QStringLiteral("Lumivane problem report"), file);
    ASSERT_TRUE(runUntil([this] { return started.size() == 3; }));
    EXPECT_EQ(started[0].program, QStringLiteral("xdg-email"));
    // With an address, the address is the last argument; without one, the attachment has to be.
    EXPECT_EQ(started[0].arguments.constLast(), file) << "no address after the attachment";
    const QUrl link(started[1].arguments.value(0));
    EXPECT_TRUE(link.isValid());
    EXPECT_EQ(link.scheme(), QStringLiteral("mailto"));
    EXPECT_EQ(link.path(), QString());
    EXPECT_EQ(QUrlQuery(link).queryItemValue(QStringLiteral("subject"), QUrl::FullyDecoded),
        QStringLiteral("Lumivane problem report"));
}

// Whether anything took the mail, or showed the file, is told; neither is told while something did.
TEST_F(ReportMailerTest, TellsWhenNothingTookTheMailOrShowedTheFile)
{
    struct Case
    {
        const char* name;
        bool mailProgram;
        bool opener;
        bool told;
    };
    const std::vector<Case> cases {
        { "a mail program", true, false, false },
        { "only a handler of mail links", false, true, false },
        { "neither", false, false, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const QString& to : { QStringLiteral("help@example.com"), QString() }) {
            started.clear();
            const ReportMailer mailer(bus.connection(), runner(c.mailProgram, c.opener));
            bool notTaken = false;
            mailer.compose(
                to, QStringLiteral("Lumivane problem report"), file, [&notTaken] { notTaken = true; });
            // The mail, the link when the mail failed, and the folder once the bus said there is no file
            // manager.
            ASSERT_TRUE(runUntil([&] { return started.size() == (c.mailProgram ? 2u : 3u); }));
            // In the first case the opener fails for the folder too, yet notTaken has to stay
            // false: the callback of compose() is about the mail alone.
            EXPECT_EQ(notTaken, c.told);
        }
    }

    // No file manager on the bus: the folder is opened, and only an opener that failed is told.
    for (const bool opener : { true, false }) {
        started.clear();
        const ReportMailer mailer(bus.connection(), runner(true, opener));
        bool nothingShowed = false;
        mailer.reveal(file, [&nothingShowed] { nothingShowed = true; });
        ASSERT_TRUE(runUntil([this] { return started.size() == 1; }));
        EXPECT_EQ(
            started.back(), (Started { QStringLiteral("xdg-open"), { QStringLiteral("/home/u/Desktop") } }));
        EXPECT_EQ(nothingShowed, !opener);
    }
}
