/*
 * Tests how the JSON update feed is read into UpdateItem values. UpdateFeed::parse gives either
 * the whole list or nothing, so one bad item spoils the feed, while a feed with no items is still
 * a good one. The tests build their feeds as text around a shared well-formed enclosure, which
 * leaves the member under test as the only thing that can be at fault. UpdateFeed::document is
 * covered by writing parsed items out and reading them back.
 */
#include "Updates/Engine/UpdateFeed.h"

#include <gtest/gtest.h>

using namespace Lumivane;

namespace {

// 64 hex digits stand for the 32 bytes of a SHA-256 digest, here each 0xaa.
const QByteArray digestHex = QByteArray(64, 'a');
// 64 bytes is the length of an Ed25519 signature. Parsing needs only the right form, so no real
// key or archive is involved.
const QByteArray signatureBase64 = QByteArray(64, '\x01').toBase64();

// `members` lands just before the closing brace, so it must be empty or start with a comma to keep
// the JSON valid.
QByteArray enclosure(const QByteArray& members)
{
    return R"("enclosure":{"url":"https://example.org/a.tar.gz","length":1234,"sha256":")" + digestHex
        + R"(","signature":")" + signatureBase64 + '"' + members + '}';
}

} // namespace

TEST(UpdateFeedTest, ReadsEveryMemberOfAnItemInFeedOrder)
{
    // The first item carries an unknown member, which must be ignored and not spoil the feed. The
    // second has only a version and an enclosure, to show what the absent members become.
    const QByteArray feed
        = R"({"items":[{"version":"101","displayVersion":"1.1.0","pubDate":"2026-11-02T09:30:00Z",)"
          R"("minimumSystemVersion":"6.1","maximumSystemVersion":"7","releaseNotesURL":)"
          R"("https://example.org/notes.html","fullReleaseNotesURL":"https://example.org/all.html",)"
          R"("description":"<p>Fixes</p>","unknown":true,)"
        + enclosure({}) + R"(},{"version":"100",)" + enclosure({}) + "}]}";
    const std::optional<QList<UpdateItem>> items = UpdateFeed::parse(feed);
    ASSERT_TRUE(items);
    ASSERT_EQ(items->size(), 2);
    const UpdateItem& first = items->at(0);
    EXPECT_EQ(first.version, "101");
    EXPECT_EQ(first.displayVersion, "1.1.0");
    EXPECT_EQ(first.date, QDateTime(QDate(2026, 11, 2), QTime(9, 30), Qt::UTC));
    EXPECT_EQ(first.minimumSystemVersion, "6.1");
    EXPECT_EQ(first.maximumSystemVersion, "7");
    EXPECT_EQ(first.releaseNotesURL, QUrl("https://example.org/notes.html"));
    EXPECT_EQ(first.fullReleaseNotesURL, QUrl("https://example.org/all.html"));
    EXPECT_EQ(first.description, "<p>Fixes</p>");
    EXPECT_EQ(first.enclosure.url, QUrl("https://example.org/a.tar.gz"));
    EXPECT_EQ(first.enclosure.length, 1234);
    EXPECT_EQ(first.enclosure.sha256, QByteArray::fromHex(digestHex));
    EXPECT_EQ(first.enclosure.signature, QByteArray(64, '\x01'));
    // Only the enclosure is required; the shown version falls back to the build number.
    EXPECT_EQ(items->at(1).version, "100");
    EXPECT_EQ(items->at(1).displayVersion, "100");
    EXPECT_FALSE(items->at(1).date);
    // Writing the items and parsing them again must give equal items, including the second one's
    // missing date.
    EXPECT_EQ(UpdateFeed::parse(UpdateFeed::document(*items)), items);
}

TEST(UpdateFeedTest, AnythingButAWholeFeedIsMalformed)
{
    // The digest and signature cases fail in two ways: wrong size, as "abcd" is 2 bytes and "AAAA"
    // decodes to 3, or wrong alphabet, as 64 times 'g' has the right length but is not hex. A
    // length must be a whole JSON number above zero, so 0, 1.5 and the string "12" are all
    // refused.
    const QByteArray cases[] = {
        "",
        "not json",
        "[]",
        R"({"entries":[]})",
        R"({"items":{}})",
        R"({"items":[1]})",
        R"({"items":[{"version":"1"}]})", // no enclosure
        R"({"items":[{"version":1,)" + enclosure({}) + "}]}",
        R"({"items":[{"pubDate":"yesterday",)" + enclosure({}) + "}]}",
        R"({"items":[{"releaseNotesURL":"notes.html",)" + enclosure({}) + "}]}", // relative
        R"({"items":[{"enclosure":{"url":"https://e.org/a","length":0,"sha256":")" + digestHex
            + R"(","signature":")" + signatureBase64 + R"("}}]})",
        R"({"items":[{"enclosure":{"url":"https://e.org/a","length":1.5,"sha256":")" + digestHex
            + R"(","signature":")" + signatureBase64 + R"("}}]})",
        R"({"items":[{"enclosure":{"url":"https://e.org/a","length":"12","sha256":")" + digestHex
            + R"(","signature":")" + signatureBase64 + R"("}}]})",
        R"({"items":[{"enclosure":{"url":"https://e.org/a","length":12,"sha256":"abcd","signature":")"
            + signatureBase64 + R"("}}]})",
        R"({"items":[{"enclosure":{"url":"https://e.org/a","length":12,"sha256":")" + QByteArray(64, 'g')
            + R"(","signature":")" + signatureBase64 + R"("}}]})",
        R"({"items":[{"enclosure":{"url":"https://e.org/a","length":12,"sha256":")" + digestHex
            + R"(","signature":"AAAA"}}]})",
        R"({"items":[{"enclosure":{"url":"https://e.org/a","length":12,"sha256":")" + digestHex
            + R"(","signature":"!!not base64!!"}}]})",
    };
    for (const QByteArray& feed : cases) {
        SCOPED_TRACE(feed.toStdString());
        EXPECT_FALSE(UpdateFeed::parse(feed));
    }
    // An empty list means there is nothing on offer, which callers can tell apart from a malformed
    // feed.
    const std::optional<QList<UpdateItem>> empty = UpdateFeed::parse(R"({"items":[]})");
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->isEmpty());
}

TEST(UpdateFeedTest, VersionsKeepToDigitsLettersDotsDashesAndPlus)
{
    // The texts are pasted into JSON as they stand, so the escapes in them are resolved by the
    // JSON reader: \" becomes a quote and \n a line break. The feed stays valid JSON and is
    // refused for the characters alone. The last case is an Arabic-Indic nine, a digit in Unicode
    // but not in ASCII.
    const struct
    {
        const char* version;
        bool read;
    } cases[] = {
        { "1.2.3", true },
        { "2.0-beta.1+build.7", true },
        { "101", true },
        { R"(9.9<img src=\"http://127.0.0.1:18555/track.png\">)", false },
        { "9.9 beta", false },
        { "9.9&lt;b&gt;", false },
        { "9.9\\n", false },
        { "9.\u0669", false },
    };
    for (const auto& c : cases) {
        // Both members must keep the rule, and each is tried without the other, so neither can
        // hide a fault in its partner.
        for (const char* member : { "version", "displayVersion" }) {
            const QByteArray feed = QByteArray(R"({"items":[{")") + member + R"(":")" + c.version + "\","
                + enclosure({}) + "}]}";
            EXPECT_EQ(UpdateFeed::parse(feed).has_value(), c.read) << member << ": " << c.version;
        }
    }
}
