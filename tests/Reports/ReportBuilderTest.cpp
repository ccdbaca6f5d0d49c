/*
 * Pins down what a report is made of: the JSON body, the cut that keeps it within the size limit,
 * the plain text form, the verdict on a server's answer and the machine's name. The cut tests work
 * out the expected result themselves from overhead, sizeLimit and cutTarget. The rule they trace
 * is that a body over the limit loses, from the front of its diagnostics, the larger of a tenth of
 * the characters and as many characters as the body has bytes over cutTarget. A marker with the
 * number lost takes their place.
 */
#include "Reports/ReportBuilder.h"

#include "Reports/ReportFacts.h"
#include "Reports/ReportVerdict.h"
#include "common/TestFiles.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Lumivane;

namespace {

// The values are given by position; in the body they come out as bundleId, version, build, macOS
// and machine.
const ReportFacts facts { QStringLiteral("com.example.app"), QStringLiteral("1.2.0"), QStringLiteral("42"),
    QStringLiteral("Debian GNU/Linux 12 (bookworm)"), QStringLiteral("LENOVO 20XW") };

QByteArray bodyWith(const QString& text, const QString& diagnostics)
{
    return ReportBuilder::body(text, QStringLiteral("Lumivane"), QStringLiteral("id-1"), diagnostics, facts);
}

QString diagnosticsOf(const QByteArray& body)
{
    return QJsonDocument::fromJson(body).object().value(QStringLiteral("diagnostics")).toString();
}

// The body's size with diagnostics of n plain letters; the rest of the object's size is fixed.
qsizetype overhead()
{
    return bodyWith(QStringLiteral("It flickers."), {}).size();
}

QString marker(qsizetype n)
{
    // 41 characters besides the number, so a five-digit count makes 46. The ellipsis is one
    // character but three bytes in UTF-8.
    return QStringLiteral("[\u2026 %1 earlier characters trimmed to fit \u2026]\n").arg(n);
}

} // namespace

TEST(ReportBuilderTest, TheBodyIsCompactWithSortedKeysAndTheTextTrimmed)
{
    const QByteArray body = bodyWith(QStringLiteral("  It flickers.\n\n"), QStringLiteral("log"));
    // Compared byte for byte, because parsing the JSON first would hide a change in key order or
    // spacing.
    EXPECT_EQ(body,
        QByteArray(R"j({"appName":"Lumivane","build":"42","bundleId":"com.example.app","diagnostics":"log",)j"
                   R"j("installId":"id-1","macOS":"Debian GNU/Linux 12 (bookworm)","machine":"LENOVO 20XW",)j"
                   R"j("text":"It flickers.","version":"1.2.0"})j"));
}

TEST(ReportBuilderTest, TheDiagnosticsAreCutToFit)
{
    const QString text = QStringLiteral("It flickers.");
    const qsizetype fixed = overhead();
    struct Case
    {
        const char* name;
        QString diagnostics;
        QString text;
        // The diagnostics sent; empty: check by the rules below.
        std::optional<QString> expected;
        // Whether the body ends up within sizeLimit; false just for the text that is too big by
        // itself.
        bool fits = true;
    };
    // A plain letter takes one byte in the JSON, so this many bring the body to exactly sizeLimit,
    // where nothing may be cut. One more letter must start the cut.
    const QString exact(ReportBuilder::sizeLimit - fixed, QLatin1Char('a'));
    const QString oneOver(ReportBuilder::sizeLimit - fixed + 1, QLatin1Char('a'));
    const QString million(1000000, QLatin1Char('b'));
    // The text alone is over the limit by 10 bytes, so no cut of the diagnostics can make the body
    // fit.
    const QString longText(ReportBuilder::sizeLimit + 10, QLatin1Char('t'));
    const Case cases[] = {
        { "exactly at the limit", exact, text, exact },
        // One byte over: a tenth of the characters goes (more than the 1025 bytes over).
        { "one byte over", oneOver, text, marker(oneOver.size() / 10) + oneOver.mid(oneOver.size() / 10) },
        // Over by far more than a tenth: as many as the body is over the target.
        { "a million letters", million, text,
            marker(fixed + million.size() - ReportBuilder::cutTarget)
                + million.mid(fixed + million.size() - ReportBuilder::cutTarget) },
        // A text too big alone goes whole, with the diagnostics emptied.
        { "an oversized text", QStringLiteral("log"), longText, QString(), false },
    };
    for (const Case& c : cases) {
        const QByteArray body = bodyWith(c.text, c.diagnostics);
        // The expected value is dereferenced without a check, so a new case must set it.
        EXPECT_EQ(diagnosticsOf(body), *c.expected) << c.name;
        EXPECT_EQ(body.size() <= ReportBuilder::sizeLimit, c.fits) << c.name;
        // The user's own words must come back unchanged in each case, even where the body stays
        // over the limit.
        EXPECT_EQ(QJsonDocument::fromJson(body).object().value(QStringLiteral("text")).toString(), c.text)
            << c.name;
    }
}

TEST(ReportBuilderTest, ARemainderOfSixtyFourCharactersOrFewerGoesWhole)
{
    // Control characters take six bytes each in JSON, so a cut by bytes leaves few characters: with
    // count of them, the cut leaves cutTarget - fixed - 5 * count beside a marker of 46 characters.
    for (const qsizetype remainder : { qsizetype(1), qsizetype(18), qsizetype(19), qsizetype(40) }) {
        // A text of a length that makes the numbers come out whole.
        QString text = QStringLiteral("It flickers.");
        // Each added mark makes the body one byte longer and so lowers the difference by 1. If it
        // leaves 3 when divided by 5, three marks make it even; four are the most that can be
        // needed.
        while ((ReportBuilder::cutTarget - bodyWith(text, {}).size() - remainder) % 5 != 0)
            text += QLatin1Char('!');
        // Measured again, because the marks just added count towards the fixed size.
        const qsizetype fixed = bodyWith(text, {}).size();
        const qsizetype count = (ReportBuilder::cutTarget - fixed - remainder) / 5;
        // With count control characters the body is fixed + 6 * count bytes. Put in the count from
        // above and the excess over cutTarget is count - remainder, so dropping one character per
        // excess byte leaves exactly the remainder.
        const qsizetype dropped = fixed + 6 * count - ReportBuilder::cutTarget;
        ASSERT_EQ(count - dropped, remainder);
        ASSERT_EQ(marker(dropped).size(), 46);
        const QString sent = diagnosticsOf(bodyWith(text, QString(count, QChar(0x01))));
        // The marker counts towards the 64: 46 + 18 = 64 is emptied altogether, while 46 + 19 = 65
        // is sent with its marker.
        if (remainder <= 18)
            EXPECT_EQ(sent, QString()) << remainder;
        else
            EXPECT_EQ(sent, marker(dropped) + QString(remainder, QChar(0x01))) << remainder;
    }
}

TEST(ReportBuilderTest, CutsWholeUserPerceivedCharacters)
{
    struct Case
    {
        // A flag: two code points, four UTF-16 units, eight bytes; an "e" with two accents: three code
        // points, five bytes.
        QString unit;
        // Enough to go over the limit: 34000 flags take 272000 bytes and 60000 accented letters
        // take 300000.
        qsizetype count;
    };
    const Case cases[] = {
        { QStringLiteral("\U0001F1E9\U0001F1EA"), 34000 },
        { QStringLiteral("e\u0301\u0323"), 60000 },
    };
    for (const Case& c : cases) {
        QString diagnostics;
        for (qsizetype i = 0; i < c.count; ++i)
            diagnostics += c.unit;
        const QByteArray body = bodyWith(QStringLiteral("It flickers."), diagnostics);
        EXPECT_LE(body.size(), ReportBuilder::sizeLimit);
        const QString sent = diagnosticsOf(body);
        // The marker ends with the first line feed, and the units used here contain none, so what
        // follows it is what was kept of the diagnostics.
        const qsizetype newline = sent.indexOf(QLatin1Char('\n'));
        ASSERT_GT(newline, 0);
        const QString rest = sent.mid(newline + 1);
        // Nothing half: the rest is whole units, and the marker counts characters, not code units.
        EXPECT_EQ(rest.size() % c.unit.size(), 0);
        EXPECT_EQ(rest.left(c.unit.size()), c.unit);
        const qsizetype dropped = c.count - rest.size() / c.unit.size();
        // The excess is measured in bytes but taken off in characters. A flag frees eight bytes,
        // so more room is made than strictly needed.
        EXPECT_EQ(dropped, overhead() + diagnostics.toUtf8().size() - ReportBuilder::cutTarget);
        EXPECT_EQ(sent.left(newline + 1), marker(dropped));
        EXPECT_EQ(ReportBuilder::characterCount(rest), rest.size() / c.unit.size());
    }
}

TEST(ReportBuilderTest, CountsCharactersAsTheUnicodeRulesDo)
{
    struct Case
    {
        QString text;
        qsizetype characters;
    };
    // A carriage return with its line feed is one character, so the fourth text splits into a lone
    // return, a pair and a lone line feed: 3. An accent joins its letter whether composed or not,
    // and a flag and a thumb with a skin tone make 2.
    const Case cases[] = {
        { QString(), 0 },
        { QStringLiteral("plain"), 5 },
        { QStringLiteral("a\r\nb"), 3 },
        { QStringLiteral("\r\r\n\n"), 3 },
        { QStringLiteral("caf\u00e9"), 4 },
        { QStringLiteral("cafe\u0301"), 4 },
        { QStringLiteral("\U0001F1E9\U0001F1EA\U0001F44D\U0001F3FD"), 2 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReportBuilder::characterCount(c.text), c.characters) << qPrintable(c.text);

    // A cut never parts a carriage return from its line feed.
    QString diagnostics;
    // 60000 lines of six code units but five characters each. Both line end characters are escaped
    // in JSON, which brings a line to eight bytes and the whole to 480000, well past the limit.
    while (diagnostics.size() < 360000)
        diagnostics += QStringLiteral("line\r\n");
    const QString sent = diagnosticsOf(bodyWith(QStringLiteral("It flickers."), diagnostics));
    const QString rest = sent.mid(sent.indexOf(QLatin1Char('\n')) + 1);
    // A cut between characters can fall in five places within a line, and these are the five
    // beginnings it leaves. A beginning with the line feed would mean that the pair was parted.
    EXPECT_TRUE(rest.startsWith(QStringLiteral("line\r\n")) || rest.startsWith(QStringLiteral("ine\r\n"))
        || rest.startsWith(QStringLiteral("ne\r\n")) || rest.startsWith(QStringLiteral("e\r\n"))
        || rest.startsWith(QStringLiteral("\r\n")))
        << QJsonDocument(QJsonArray { rest.left(8), sent.left(60) }).toJson().constData();
    EXPECT_FALSE(rest.startsWith(QLatin1Char('\n')));
}

TEST(ReportBuilderTest, ThePlainTextReport)
{
    // The text loses its outer white space while the diagnostics go in as they are, with their own
    // line end. The labels are padded so that the values start in the eleventh column.
    EXPECT_EQ(ReportBuilder::reportText(QStringLiteral("\n  The second screen stays dark. \n"),
                  QStringLiteral("Lumivane"), QStringLiteral("0b1e6c2a-5b7c-4a51-9d0e-3f1c2b3a4d5e"),
                  QStringLiteral("Build     v1.2.0 (42) abc\n"), facts),
        QStringLiteral("Lumivane problem report\n"
                       "Version   1.2.0 (42)\n"
                       "System    Debian GNU/Linux 12 (bookworm)\n"
                       "Machine   LENOVO 20XW\n"
                       "Install   0b1e6c2a-5b7c-4a51-9d0e-3f1c2b3a4d5e\n"
                       "\n"
                       "What happened:\n"
                       "The second screen stays dark.\n"
                       "\n"
                       "===== diagnostics =====\n"
                       "Build     v1.2.0 (42) abc\n"));
}

TEST(ReportBuilderTest, RepliesAreTakenByStatusThenById)
{
    struct Case
    {
        const char* name;
        // In order: the transport error if there was one, whether the answer was HTTP, its status
        // and its body.
        ReportReply reply;
        ReportVerdict verdict;
    };
    // An id is taken only as a string, in an object at the top level, under a successful status.
    // Otherwise the answer's own error text is shown if it has one, or else the status. A
    // transport error comes before all of this.
    const Case cases[] = {
        { "accepted", { std::nullopt, true, 201, R"({"id":"R-1"})" }, { QStringLiteral("R-1"), {} } },
        { "numeric id", { std::nullopt, true, 200, R"({"id":17})" },
            { std::nullopt, QStringLiteral("Orrewick answered 200.") } },
        { "error", { std::nullopt, true, 500, R"({"error":"disk full"})" },
            { std::nullopt, QStringLiteral("Orrewick said: disk full.") } },
        { "id on a failure", { std::nullopt, true, 503, R"({"id":"R-2"})" },
            { std::nullopt, QStringLiteral("Orrewick answered 503.") } },
        { "a web page", { std::nullopt, true, 404, "<html><body>Not here</body></html>" },
            { std::nullopt, QStringLiteral("Orrewick answered 404.") } },
        { "not HTTP", { std::nullopt, false, 0, R"({"id":"R-3"})" },
            { std::nullopt, QStringLiteral("Orrewick answered 0.") } },
        { "an array", { std::nullopt, true, 200, R"([{"id":"R-4"}])" },
            { std::nullopt, QStringLiteral("Orrewick answered 200.") } },
        { "transport", { QStringLiteral("Connection refused"), false, 0, {} },
            { std::nullopt, QStringLiteral("Could not reach Orrewick (Connection refused).") } },
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReportVerdict::of(c.reply), c.verdict) << c.name;
}

TEST(ReportBuilderTest, TheMachineComesFromTheFirmwareTables)
{
    using Testing::writeFile;
    struct Case
    {
        const char* vendor;
        const char* product;
        QString machine;
    };
    // The vendor goes before the product unless the product already begins with it, so "Dell Inc."
    // is not said twice. The files' closing line feeds are dropped.
    const Case cases[] = {
        { "LENOVO\n", "20XW\n", QStringLiteral("LENOVO 20XW") },
        { "Dell Inc.\n", "Dell Inc. XPS 13 9310\n", QStringLiteral("Dell Inc. XPS 13 9310") },
        { nullptr, "Standard PC (Q35 + ICH9, 2009)\n", QStringLiteral("Standard PC (Q35 + ICH9, 2009)") },
        { nullptr, nullptr, QStringLiteral("unknown") },
    };
    for (const Case& c : cases) {
        QTemporaryDir dmi;
        // A null leaves the file out altogether, which is how a machine without that entry is
        // tried.
        if (c.vendor)
            writeFile(dmi.filePath(QStringLiteral("sys_vendor")), c.vendor);
        if (c.product)
            writeFile(dmi.filePath(QStringLiteral("product_name")), c.product);
        EXPECT_EQ(ReportFacts::machineFrom(dmi.path()), c.machine);
    }
}
