#pragma once
// A small HTTP/1.1 server on 127.0.0.1 for the updater's tests, on a port of its own (port 0): each path
// answers as told (a status and body, a redirect, silence, fewer bytes than announced, or a body of
// no announced length on a connection left open, as from a server that streams without end); every other
// path answers 404. It records the requests it saw. Main thread; one request per connection.

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QTimer>
#include <QtCore/QUrl>
#include <QtNetwork/QHostAddress>
#include <QtNetwork/QTcpServer>
#include <QtNetwork/QTcpSocket>

#include <gtest/gtest.h>

#include <memory>

namespace veyra::testing {

struct HttpAnswer {
    // drip: the body announced in full, then sent one byte every `dripMs`, as from a server kept slow.
    enum class Kind { normal, silent, truncated, unbounded, drip };
    int status = 200;
    QByteArray body;
    QByteArray location; // for a redirect
    Kind kind = Kind::normal;
    int dripMs = 20;
};

struct SeenRequest {
    QByteArray path; // without the query
    QByteArray query;
    QMap<QByteArray, QByteArray> headers; // names in lower case
};

class LocalHttpServer : public QObject {
public:
    LocalHttpServer()
    {
        EXPECT_TRUE(server.listen(QHostAddress::LocalHost, 0));
        QObject::connect(&server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = server.nextPendingConnection())
                serve(socket);
        });
    }

    void answer(const QByteArray& path, HttpAnswer a) { answers[path] = std::move(a); }
    void answer(const QByteArray& path, int status, const QByteArray& body = {})
    {
        answer(path, HttpAnswer { status, body, {}, HttpAnswer::Kind::normal });
    }

    void clear() { answers.clear(); }

    QUrl url(const QByteArray& path = {}) const
    {
        return QUrl(
            QStringLiteral("http://127.0.0.1:%1").arg(server.serverPort()) + QString::fromLatin1(path));
    }
    QString base() const { return url().toString(); }
    const QList<SeenRequest>& requests() const { return seen; }
    int count(const QByteArray& path) const
    {
        int n = 0;
        for (const auto& r : seen)
            n += r.path == path;
        return n;
    }

private:
    void serve(QTcpSocket* socket)
    {
        socket->setParent(this);
        auto buffer = std::make_shared<QByteArray>();
        QObject::connect(socket, &QTcpSocket::readyRead, this, [this, socket, buffer] {
            buffer->append(socket->readAll());
            const int end = buffer->indexOf("\r\n\r\n");
            if (end < 0)
                return;
            respond(socket, buffer->left(end));
            buffer->clear();
        });
    }

    void respond(QTcpSocket* socket, const QByteArray& head)
    {
        const QList<QByteArray> lines = head.split('\n');
        const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
        const QByteArray target = requestLine.value(1);
        SeenRequest r;
        const int q = target.indexOf('?');
        r.path = q < 0 ? target : target.left(q);
        r.query = q < 0 ? QByteArray() : target.mid(q + 1);
        for (int i = 1; i < lines.size(); ++i) {
            const int colon = lines[i].indexOf(':');
            if (colon > 0)
                r.headers[lines[i].left(colon).trimmed().toLower()] = lines[i].mid(colon + 1).trimmed();
        }
        seen.append(r);

        const auto it = answers.find(r.path);
        const HttpAnswer a
            = it == answers.end() ? HttpAnswer { 404, "not found", {}, HttpAnswer::Kind::normal } : *it;
        if (a.kind == HttpAnswer::Kind::silent)
            return;
        const qsizetype announced = a.kind == HttpAnswer::Kind::truncated ? a.body.size() * 2 : a.body.size();
        QByteArray out = "HTTP/1.1 " + QByteArray::number(a.status) + " Status\r\n";
        if (a.kind != HttpAnswer::Kind::unbounded)
            out += "Content-Length: " + QByteArray::number(announced) + "\r\n";
        if (!a.location.isEmpty())
            out += "Location: " + a.location + "\r\n";
        out += "Connection: close\r\n\r\n";
        if (a.kind == HttpAnswer::Kind::drip) {
            socket->write(out);
            auto* timer = new QTimer(socket);
            auto sent = std::make_shared<qsizetype>(0);
            QObject::connect(timer, &QTimer::timeout, socket, [socket, timer, sent, body = a.body] {
                if (*sent >= body.size() || socket->state() != QAbstractSocket::ConnectedState) {
                    timer->stop();
                    return;
                }
                socket->write(body.mid((*sent)++, 1));
            });
            timer->start(a.dripMs);
            return;
        }
        socket->write(out + a.body);
        socket->flush();
        if (a.kind != HttpAnswer::Kind::unbounded)
            socket->disconnectFromHost();
    }

    QTcpServer server;
    QMap<QByteArray, HttpAnswer> answers;
    QList<SeenRequest> seen;
};

} // namespace veyra::testing
