#include "Updates/Engine/UpdateTransport.h"

#include "common/RunUntil.h"

#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <gtest/gtest.h>
#include <memory>

using namespace Lumivane;

namespace {

// A plain HTTP server on loopback whose one answer never announces its length and never ends: the body
// goes on a piece at a time, each piece written only when asked for, until the client hangs up.
class EndlessBodyServer
{
public:
    enum class Framing
    {
        // No length and no chunks: the body ends only when the connection closes.
        closeDelimited,
        // Chunks, with no last chunk ever.
        chunked,
    };

    static constexpr qint64 pieceSize = 4096;

    explicit EndlessBodyServer(Framing framing)
        : m_framing(framing)
    {
        QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] { accept(); });
    }

    bool listen() { return m_server.listen(QHostAddress::LocalHost); }
    QUrl url() const
    {
        return QUrl(QStringLiteral("http://127.0.0.1:%1/archive.tar.xz").arg(m_server.serverPort()));
    }

    // Sends the next piece of the body, once its head has gone.
    void writePiece()
    {
        if (!m_socket || !m_answered)
            return;
        const QByteArray piece(pieceSize, 'x');
        if (m_framing == Framing::chunked)
            m_socket->write(QByteArray::number(pieceSize, 16) + "\r\n" + piece + "\r\n");
        else
            m_socket->write(piece);
        m_written += pieceSize;
    }

    // Bytes of the body written so far.
    qint64 written() const { return m_written; }
    // The client closed the connection.
    bool hungUp() const { return m_hungUp; }

private:
    void accept()
    {
        QTcpSocket* const socket = m_server.nextPendingConnection();
        if (!socket || m_socket) {
            delete socket;
            return;
        }
        m_socket = socket;
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this] { readRequest(); });
        QObject::connect(socket, &QTcpSocket::disconnected, socket, [this] { m_hungUp = true; });
    }

    void readRequest()
    {
        m_request += m_socket->readAll();
        if (m_answered || !m_request.contains("\r\n\r\n"))
            return;
        m_answered = true;
        QByteArray head
            = "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nConnection: close\r\n";
        if (m_framing == Framing::chunked)
            head += "Transfer-Encoding: chunked\r\n";
        m_socket->write(head + "\r\n");
        writePiece();
    }

    const Framing m_framing;
    QTcpServer m_server;
    QPointer<QTcpSocket> m_socket;
    QByteArray m_request;
    bool m_answered = false;
    qint64 m_written = 0;
    bool m_hungUp = false;
};

TEST(UpdateTransportTest, ABodyWithoutALengthIsStoppedOnceMoreThanTheCapHasArrived)
{
    using Framing = EndlessBodyServer::Framing;
    constexpr qint64 cap = 16 * EndlessBodyServer::pieceSize;
    const struct
    {
        const char* name;
        Framing framing;
    } cases[] = {
        { "ended by closing", Framing::closeDelimited },
        { "chunked", Framing::chunked },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EndlessBodyServer server(c.framing);
        ASSERT_TRUE(server.listen());
        QNetworkAccessManager network;
        network.setProxy(QNetworkProxy::NoProxy);
        const std::optional<QNetworkRequest> request
            = UpdateTransport { .extraCertificates = {}, .plainLoopbackAllowed = true }.request(server.url());
        ASSERT_TRUE(request);
        const std::unique_ptr<QNetworkReply> reply(network.get(*request));
        int tooLong = 0;
        UpdateTransport::limit(*reply, cap, [&] { ++tooLong; });
        // The next piece goes only once the client has taken in every one before it, so the body never
        // runs ahead of what the client has seen, and it never ends by itself.
        qint64 received = 0;
        QObject::connect(reply.get(), &QIODevice::readyRead, reply.get(), [&] {
            received += reply->readAll().size();
            if (reply->isRunning() && received == server.written())
                server.writePiece();
        });

        EXPECT_TRUE(Testing::runUntil([&] { return tooLong > 0 && server.hungUp(); }))
            << received << " bytes received, " << server.written() << " written";
        EXPECT_EQ(tooLong, 1);
        EXPECT_EQ(reply->error(), QNetworkReply::OperationCanceledError);
        EXPECT_GT(received, cap);
    }
}

} // namespace
