/*
 * Runs a small HTTP/1.1 server on top of Qt's signals, so the test's thread must run its event
 * loop for anything to be answered. The constructor picks a plain or a TLS server, and both go
 * through the same QTcpServer pointer. A new connection passes through accept() to read(), which
 * gathers bytes until one request is whole, and then to answer(), which records it, asks the
 * handler for a reply and writes it or misbehaves as the reply demands. listen() must succeed
 * before url() gives a usable port.
 */
#include "LocalHttpsServer.h"

#include <QFile>
#include <QHostAddress>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>

namespace Lumivane::Testing {

namespace {

// A file that cannot be opened gives an empty array, the same as an empty file, so a missing
// certificate shows up later as a failed handshake and not here.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString tlsFile(const char* name)
{
    return QStringLiteral(LUMIVANE_TEST_TLS_DIR "/") + QLatin1String(name);
}

// The bytes buffered for a connection until its request is whole.
const char* const bufferProperty = "lumivaneRequestBytes";

// Gives the words after the number in the status line. Clients go by the number, so one filler
// word serves for codes not listed here.
QByteArray reason(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 404:
        return "Not Found";
    case 500:
        return "Internal Server Error";
    default:
        return "Status";
    }
}

} // namespace

// Searches in the order received, so of two headers with the same name the earlier one wins.
QByteArray LocalHttpsServer::Request::header(const QByteArray& name) const
{
    for (const auto& [key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

LocalHttpsServer::LocalHttpsServer(Handler handler, Certificate certificate)
    : m_handler(std::move(handler))
    , m_certificate(certificate)
{
    if (certificate == Certificate::none) {
        m_server = std::make_unique<QTcpServer>();
    } else {
        auto server = std::make_unique<QSslServer>();
        const bool trusted = certificate == Certificate::trusted;
        // The configuration has to be complete before the server takes connections, since each
        // socket's handshake is done with it.
        QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
        configuration.setLocalCertificate(
            QSslCertificate(readAll(tlsFile(trusted ? "server.pem" : "stranger.pem"))));
        // The key has to belong to the certificate above, so both file names turn on the same
        // flag. QSslKey is told the algorithm and does not work it out, so these files must hold
        // elliptic curve keys.
        configuration.setPrivateKey(
            QSslKey(readAll(tlsFile(trusted ? "server.key" : "stranger.key")), QSsl::Ec));
        // The server asks clients for no certificate of their own.
        configuration.setPeerVerifyMode(QSslSocket::VerifyNone);
        server->setSslConfiguration(configuration);
        connect(server.get(), &QSslServer::handshakeInterruptedOnError, this,
            [this](QSslSocket*, const QSslError&) { ++m_refusedHandshakes; });
        connect(server.get(), &QSslServer::errorOccurred, this,
            [this](QSslSocket*, QAbstractSocket::SocketError) { ++m_refusedHandshakes; });
        m_server = std::move(server);
    }
    // A QSslServer makes a connection pending only once its handshake is through, so accept() gets
    // sockets ready for plain reads and writes in both modes.
    connect(m_server.get(), &QTcpServer::pendingConnectionAvailable, this, [this] {
        while (QTcpSocket* socket = m_server->nextPendingConnection())
            accept(socket);
    });
}

LocalHttpsServer::~LocalHttpsServer() = default;

bool LocalHttpsServer::listen()
{
    // Port 0 lets the system choose, so servers running side by side do not collide.
    return m_server->listen(QHostAddress::LocalHost, 0);
}

QUrl LocalHttpsServer::url(const QString& path) const
{
    const QString scheme
        = m_certificate == Certificate::none ? QStringLiteral("http") : QStringLiteral("https");
    return QUrl(QStringLiteral("%1://127.0.0.1:%2%3").arg(scheme).arg(m_server->serverPort()).arg(path));
}

QString LocalHttpsServer::caFile()
{
    return tlsFile("ca.pem");
}

void LocalHttpsServer::accept(QTcpSocket* socket)
{
    // The socket comes as a child of the listening server; from here on this object owns it, until
    // the disconnect deletes it.
    socket->setParent(this);
    connect(socket, &QTcpSocket::readyRead, this, [this, socket] { read(socket); });
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    // Bytes that arrived with the handshake are already waiting.
    if (socket->bytesAvailable() > 0)
        read(socket);
}

void LocalHttpsServer::read(QTcpSocket* socket)
{
    // A request may arrive in several pieces. What came before is kept on the socket itself, so
    // each connection has its own buffer and it goes away with the socket.
    QByteArray buffer = socket->property(bufferProperty).toByteArray() + socket->readAll();
    socket->setProperty(bufferProperty, buffer);
    const qsizetype headEnd = buffer.indexOf("\r\n\r\n");
    if (headEnd < 0)
        return;
    Request request;
    const QList<QByteArray> lines = buffer.left(headEnd).split('\n');
    const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
    request.method = requestLine.value(0);
    request.path = requestLine.value(1);
    qsizetype length = 0;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0)
            continue;
        request.headers.append({ line.left(colon).trimmed(), line.mid(colon + 1).trimmed() });
    }
    // Without the header this is 0, and the request is whole as soon as its head is. With the
    // blank line at offset 40 and a length of 10, the buffer must reach 54 bytes: 40, 4 for the
    // separator and 10 of body.
    length = request.header("Content-Length").toLongLong();
    if (buffer.size() - (headEnd + 4) < length)
        return;
    request.body = buffer.mid(headEnd + 4, length);
    socket->setProperty(bufferProperty, QByteArray());
    // One request per connection: later bytes must not start a second one. Only the link to this
    // object is cut, so the socket's own clean-up on disconnect stays.
    disconnect(socket, &QTcpSocket::readyRead, this, nullptr);
    answer(socket, request);
}

void LocalHttpsServer::answer(QTcpSocket* socket, const Request& request)
{
    // Recorded before the handler runs, so the request counts even when the reply is to stall or
    // drop.
    m_requests.push_back(request);
    const Reply reply = m_handler ? m_handler(request) : Reply { .status = 404, .body = {} };
    switch (reply.behaviour) {
    case Reply::Behaviour::stall:
        return;
    case Reply::Behaviour::drop:
        socket->abort();
        return;
    case Reply::Behaviour::answer:
    case Reply::Behaviour::cutShort:
        break;
    }
    QByteArray head = "HTTP/1.1 " + QByteArray::number(reply.status) + ' ' + reason(reply.status) + "\r\n";
    head += "Content-Type: " + reply.contentType + "\r\n";
    // The full size is announced even when the body is cut short: of 11 bytes 5 are sent, and the
    // client can tell that 6 are missing.
    head += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\n";
    for (const auto& [name, value] : reply.headers)
        head += name + ": " + value + "\r\n";
    head += "Connection: close\r\n\r\n";
    socket->write(head);
    if (reply.behaviour == Reply::Behaviour::cutShort) {
        socket->write(reply.body.left(reply.body.size() / 2));
        socket->flush();
        socket->disconnectFromHost();
        return;
    }
    socket->write(reply.body);
    // Closes only after the pending bytes are written, unlike abort(), which discards them.
    socket->disconnectFromHost();
}

} // namespace Lumivane::Testing
