/*
 * Checks the local HTTPS server that other tests rely on, using a plain Qt network client. post
 * sends one small JSON body, with or without the server's authority added to the trusted ones, and
 * returns the error, status and body. The cases cover a trusted exchange, two refused handshakes
 * and the ways the server can misbehave; for the handshakes, the server's own list of requests
 * shows that nothing got through.
 */
#include "common/LocalHttpsServer.h"

#include "common/RunUntil.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslConfiguration>
#include <gtest/gtest.h>
#include <memory>

using namespace Lumivane::Testing;

namespace {

// The stand-in server the report and update tests talk to: it must refuse to be trusted where a real
// one would be refused, or those tests prove nothing.
struct Fetched
{
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    int status = 0;
    QByteArray body;
};

Fetched post(const QUrl& url, bool trustTestAuthority)
{
    // Declared before the reply so that it is destroyed after it.
    QNetworkAccessManager manager;
    QNetworkRequest request(url);
    if (trustTestAuthority) {
        QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
        // The authority is added to a copy of the default configuration and set on this request
        // alone, so a later call without it still meets a client that does not trust the server.
        configuration.addCaCertificates(LocalHttpsServer::caFile());
        request.setSslConfiguration(configuration);
    }
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/json"));
    // This limit is what ends the stall case: Qt aborts the transfer and reports
    // OperationCanceledError.
    request.setTransferTimeout(3000);
    std::unique_ptr<QNetworkReply> reply(manager.post(request, QByteArray(R"({"a":"b"})")));
    EXPECT_TRUE(runUntil([&] { return reply->isFinished(); }));
    // An aborted reply is closed, and reading a closed device would only print a warning. Without
    // an HTTP answer the status attribute is empty and becomes 0.
    return { reply->error(), reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(),
        reply->isOpen() ? reply->readAll() : QByteArray() };
}

} // namespace

TEST(LocalHttpsServerTest, AnswersAClientThatTrustsItsAuthorityAndIsRefusedByOneThatDoesNot)
{
    LocalHttpsServer server([](const LocalHttpsServer::Request& request) {
        // The answer is the server's own object followed by the body it received, so one
        // comparison in the client checks both directions.
        return LocalHttpsServer::Reply { .status = 200, .body = "{\"id\":\"r1\"}" + request.body };
    });
    ASSERT_TRUE(server.listen());
    const Fetched trusted = post(server.url(QStringLiteral("/report")), true);
    EXPECT_EQ(trusted.error, QNetworkReply::NoError);
    EXPECT_EQ(trusted.status, 200);
    EXPECT_EQ(trusted.body, QByteArray(R"({"id":"r1"}{"a":"b"})"));
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(server.requests()[0].method, "POST");
    EXPECT_EQ(server.requests()[0].path, "/report");
    EXPECT_EQ(server.requests()[0].header("content-type"), "application/json");

    const Fetched untrusted = post(server.url(QStringLiteral("/report")), false);
    EXPECT_EQ(untrusted.error, QNetworkReply::SslHandshakeFailedError);
    // Still the one request from the trusting client: the second failed in the handshake, before
    // it could send anything.
    EXPECT_EQ(server.requests().size(), 1u);
}

TEST(LocalHttpsServerTest, AStrangerCertificateIsRefusedEvenWithTheAuthorityTrusted)
{
    // No handler is needed, since no request may get as far as being answered.
    LocalHttpsServer server({}, LocalHttpsServer::Certificate::stranger);
    ASSERT_TRUE(server.listen());
    EXPECT_EQ(
        post(server.url(QStringLiteral("/report")), true).error, QNetworkReply::SslHandshakeFailedError);
    EXPECT_TRUE(server.requests().empty());
}

TEST(LocalHttpsServerTest, MisbehavesOnRequest)
{
    using Behaviour = LocalHttpsServer::Reply::Behaviour;
    struct Case
    {
        Behaviour behaviour;
        QNetworkReply::NetworkError error;
    };
    const Case cases[] = {
        { Behaviour::stall, QNetworkReply::OperationCanceledError },
        { Behaviour::drop, QNetworkReply::RemoteHostClosedError },
        { Behaviour::cutShort, QNetworkReply::RemoteHostClosedError },
    };
    // Each case gets its own server, whose handler refers to c and is gone before the loop moves
    // on. The stall is ended by the client's limit, the other two by the connection closing.
    for (const Case& c : cases) {
        LocalHttpsServer server([&c](const LocalHttpsServer::Request&) {
            return LocalHttpsServer::Reply { .body = QByteArray(1000, 'x'), .behaviour = c.behaviour };
        });
        ASSERT_TRUE(server.listen());
        EXPECT_EQ(post(server.url(QStringLiteral("/x")), true).error, c.error) << int(c.behaviour);
    }
}
