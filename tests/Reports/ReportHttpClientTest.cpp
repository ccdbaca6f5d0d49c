/*
 * Sends reports through the real client to local HTTPS servers and checks both ends: what the
 * server received and what ReportVerdict makes of the reply. The helper post trusts the test
 * authority and waits for the client's coroutine to finish. Most cases are about limits: which
 * headers are sent, which servers are refused, that redirects are not followed, and that an error
 * shown to the user does not give the endpoint away. Where a report must not go out, the proof is
 * an empty list of requests on the server.
 */
#include "Reports/ReportHttpClient.h"

#include "Reports/ReportConfig.h"
#include "Reports/ReportVerdict.h"
#include "common/LocalHttpsServer.h"

#include <QCoroTask>
#include <gtest/gtest.h>

using namespace Lumivane;
using namespace Lumivane::Testing;
using Reply = LocalHttpsServer::Reply;
using Behaviour = LocalHttpsServer::Reply::Behaviour;

namespace {

const QString token = QStringLiteral("abc_lumivane_0123456789abcdef01234567");
const QByteArray body = R"({"appName":"Lumivane","text":"It flickers."})";

// The client's bound, where a case is not about it, only guards against a hang: on a loaded machine the
// handshake alone can take seconds.
ReportReply post(LocalHttpsServer& server, std::chrono::milliseconds timeout = std::chrono::seconds(60))
{
    ReportHttpClient client(LocalHttpsServer::caFile(), timeout);
    // waitFor runs an event loop until the task is done, so the client, a local here, stays alive
    // for the whole exchange.
    return QCoro::waitFor(client.post({ server.url(QStringLiteral("/report")), token, body }));
}

} // namespace

TEST(ReportHttpClientTest, PostsTheBodyWithExactlyTheTwoHeaders)
{
    LocalHttpsServer server(
        [](const LocalHttpsServer::Request&) { return Reply { .body = R"({"id":"R-7K3QXM"})" }; });
    ASSERT_TRUE(server.listen());
    const ReportReply reply = post(server);
    EXPECT_EQ(ReportVerdict::of(reply), (ReportVerdict { QStringLiteral("R-7K3QXM"), {} }));
    // An ASSERT, because the next line takes the first request and must not do so from an empty
    // list.
    ASSERT_EQ(server.requests().size(), 1u);
    const LocalHttpsServer::Request& request = server.requests()[0];
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.path, "/report");
    EXPECT_EQ(request.body, body);
    EXPECT_EQ(request.header("Content-Type"), "application/json");
    EXPECT_EQ(request.header("X-Q7-App-Token"), token.toUtf8());
    // Nothing of our own beyond the two: what remains is what HTTP itself needs.
    for (const auto& [name, value] : request.headers) {
        // Header names do not depend on case in HTTP, so they are lowered before being compared
        // with the list.
        const QByteArray lower = name.toLower();
        EXPECT_TRUE(lower == "content-type" || lower == "x-q7-app-token" || lower == "content-length"
            || lower == "host" || lower == "connection" || lower == "accept-encoding"
            || lower == "accept-language" || lower == "user-agent")
            << name.constData();
    }
}

TEST(ReportHttpClientTest, EveryAnswerIsTakenByItsStatus)
{
    struct Case
    {
        const char* name;
        Reply reply;
        // The reason expected in the verdict; in these cases no id may be taken.
        QString why;
    };
    const Case cases[] = {
        { "a numeric id", { .body = R"({"id":12})" }, QStringLiteral("Orrewick answered 200.") },
        { "an error", { .status = 500, .body = R"({"error":"the queue is full"})" },
            QStringLiteral("Orrewick said: the queue is full.") },
        { "a web page",
            { .status = 404, .contentType = "text/html", .body = "<html><h1>Not found</h1></html>" },
            QStringLiteral("Orrewick answered 404.") },
    };
    for (const Case& c : cases) {
        LocalHttpsServer server([&c](const LocalHttpsServer::Request&) { return c.reply; });
        ASSERT_TRUE(server.listen());
        // A finished HTTP exchange with a bad status is still a reply and no transport failure, so
        // the reason names the server's answer instead of saying it could not be reached.
        EXPECT_EQ(ReportVerdict::of(post(server)), (ReportVerdict { std::nullopt, c.why })) << c.name;
    }
}

TEST(ReportHttpClientTest, AStallADropAndAStrangeCertificateAreTransportFailures)
{
    struct Case
    {
        const char* name;
        Behaviour behaviour;
        LocalHttpsServer::Certificate certificate;
        // Whether the server gets to see the request. A stall or drop comes after it has arrived;
        // a strange certificate ends the handshake before it is sent.
        bool bodyArrives;
    };
    const Case cases[] = {
        { "stall", Behaviour::stall, LocalHttpsServer::Certificate::trusted, true },
        { "drop", Behaviour::drop, LocalHttpsServer::Certificate::trusted, true },
        { "stranger", Behaviour::answer, LocalHttpsServer::Certificate::stranger, false },
    };
    for (const Case& c : cases) {
        LocalHttpsServer server(
            [&c](const LocalHttpsServer::Request&) {
                return Reply { .body = R"({"id":"R-1"})", .behaviour = c.behaviour };
            },
            c.certificate);
        ASSERT_TRUE(server.listen());
        // Long enough for the request to reach the server first, which the stall waits for.
        const ReportReply reply = post(server, std::chrono::seconds(5));
        ASSERT_TRUE(reply.transportError.has_value()) << c.name;
        // No status line came back, so the reply must not pass for an HTTP answer with some
        // status.
        EXPECT_FALSE(reply.isHttp) << c.name;
        // Only the beginning is compared, because the words in the brackets come from the network
        // library and differ by case.
        EXPECT_TRUE(ReportVerdict::of(reply).why.startsWith(QStringLiteral("Could not reach Orrewick (")))
            << c.name;
        // A server that is not trusted never sees the report.
        EXPECT_EQ(!server.requests().empty(), c.bodyArrives) << c.name;
    }
}

TEST(ReportHttpClientTest, WithoutTheAuthorityTheTestServerIsRefused)
{
    LocalHttpsServer server(
        [](const LocalHttpsServer::Request&) { return Reply { .body = R"({"id":"R-1"})" }; });
    ASSERT_TRUE(server.listen());
    // Given no authority file, the client refuses the kind of server it accepts elsewhere, which
    // shows that the trust in the other cases comes from that file and not from the system's list.
    ReportHttpClient client({}, std::chrono::seconds(3));
    const ReportReply reply
        = QCoro::waitFor(client.post({ server.url(QStringLiteral("/report")), token, body }));
    EXPECT_TRUE(reply.transportError.has_value());
    EXPECT_TRUE(server.requests().empty());
}

TEST(ReportHttpClientTest, ARedirectIsAnAnswerAndIsNeverFollowed)
{
    // The token and the report go to the endpoint and nowhere else, whatever it answers.
    for (const int status : { 301, 302, 303, 307, 308 }) {
        // Made before the redirecting server, whose handler asks it for its address, and so
        // destroyed after it. It listens and would answer with an id, so a followed redirect would
        // show both in its requests and in the verdict.
        LocalHttpsServer elsewhere(
            [](const LocalHttpsServer::Request&) { return Reply { .body = R"({"id":"R-ELSEWHERE"})" }; });
        ASSERT_TRUE(elsewhere.listen());
        LocalHttpsServer server([&](const LocalHttpsServer::Request&) {
            return Reply { .status = status,
                .body = {},
                .headers = { { "Location", elsewhere.url(QStringLiteral("/collect")).toEncoded() } } };
        });
        ASSERT_TRUE(server.listen());
        const ReportReply reply = post(server);
        EXPECT_TRUE(elsewhere.requests().empty()) << status;
        EXPECT_EQ(server.requests().size(), 1u) << status;
        // The redirect is judged like other answers without an id: 301 gives "Orrewick answered
        // 301."
        EXPECT_EQ(ReportVerdict::of(reply),
            (ReportVerdict { std::nullopt, QStringLiteral("Orrewick answered %1.").arg(status) }))
            << status;
    }
}

TEST(ReportHttpClientTest, AnEndpointThatIsNotHttpsIsNeverUsed)
{
    // This server has no certificate but is listening and would give an id, so the empty list
    // below means that the client held the report back, not that there was nobody to take it.
    LocalHttpsServer server(
        [](const LocalHttpsServer::Request&) { return Reply { .body = R"({"id":"R-1"})" }; },
        LocalHttpsServer::Certificate::none);
    ASSERT_TRUE(server.listen());
    const ReportReply reply = post(server);
    EXPECT_TRUE(reply.transportError.has_value());
    EXPECT_TRUE(server.requests().empty());

    // The same rule asked of the configuration alone, without a network: https may post, while
    // http, a file and an empty endpoint may not.
    const struct
    {
        const char* endpoint;
        bool canPost;
    } cases[] = {
        { "https://reports.example/report", true },
        { "http://reports.example/report", false },
        { "file:///tmp/report", false },
        { "", false },
    };
    for (const auto& c : cases) {
        const ReportConfig config { .endpoint = QUrl(QString::fromLatin1(c.endpoint)) };
        EXPECT_EQ(config.canPost(), c.canPost) << c.endpoint;
    }
}

TEST(ReportHttpClientTest, ATransportErrorNeverNamesTheEndpoint)
{
    const QUrl endpoint(QStringLiteral("https://reports.example.net/report"));
    struct Case
    {
        QString error;
        QString shown;
    };
    const Case cases[] = {
        { QStringLiteral("Host reports.example.net not found"),
            QStringLiteral("Host the report server not found") },
        { QStringLiteral(
              "Error transferring https://reports.example.net/report - server replied: Bad Gateway"),
            QStringLiteral("Error transferring the report address - server replied: Bad Gateway") },
        { QStringLiteral("Connection refused"), QStringLiteral("Connection refused") },
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReportHttpClient::withoutAddress(c.error, endpoint), c.shown);
}
