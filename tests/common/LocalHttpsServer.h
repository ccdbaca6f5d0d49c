#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QUrl>
#include <functional>
#include <memory>
#include <vector>

class QTcpServer;
class QTcpSocket;

namespace Lumivane::Testing {

// A web server on the loopback interface for one test, answering in the test's own thread: HTTPS with a
// certificate of the tests' own authority (caFile()), or one no authority signed, or plain HTTP. Each
// connection carries one request and is closed after the answer.
class LocalHttpsServer : public QObject
{
    Q_OBJECT

public:
    struct Request
    {
        QByteArray method;
        QByteArray path;
        QList<QPair<QByteArray, QByteArray>> headers;
        QByteArray body;

        // The first header of that name, compared without case; empty when absent.
        QByteArray header(const QByteArray& name) const;
    };

    struct Reply
    {
        enum class Behaviour
        {
            answer,
            // Reads the request and never answers.
            stall,
            // Reads the request and closes the connection without a word.
            drop,
            // Sends the head and the first half of the body, then closes the connection.
            cutShort,
        };
        int status = 200;
        QByteArray contentType = "application/json";
        QByteArray body;
        Behaviour behaviour = Behaviour::answer;
        // Further header lines, such as a redirect's Location.
        QList<QPair<QByteArray, QByteArray>> headers {};
    };

    using Handler = std::function<Reply(const Request&)>;

    enum class Certificate
    {
        // Signed by the tests' authority for 127.0.0.1 and localhost.
        trusted,
        // Self-signed: no client that checks certificates accepts it.
        stranger,
        // No TLS at all.
        none,
    };

    explicit LocalHttpsServer(Handler handler, Certificate certificate = Certificate::trusted);
    ~LocalHttpsServer() override;

    // Listens on 127.0.0.1 on a free port; false when it cannot.
    bool listen();
    // "https://127.0.0.1:<port><path>" ("http" without TLS).
    QUrl url(const QString& path) const;
    // Every request answered or held so far, in order of arrival.
    const std::vector<Request>& requests() const { return m_requests; }
    // Connections whose TLS handshake failed.
    int refusedHandshakes() const { return m_refusedHandshakes; }

    // The PEM file of the tests' certificate authority, to be trusted by the code under test.
    static QString caFile();

private:
    void accept(QTcpSocket* socket);
    void read(QTcpSocket* socket);
    void answer(QTcpSocket* socket, const Request& request);

    Handler m_handler;
    Certificate m_certificate;
    std::unique_ptr<QTcpServer> m_server;
    std::vector<Request> m_requests;
    int m_refusedHandshakes = 0;
};

} // namespace Lumivane::Testing
