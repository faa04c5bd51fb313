#include "platform/desktop/instance_lock.h"

#include "core/state/data_folder.h"

#include <QtCore/QDeadlineTimer>
#include <QtCore/QTimer>
#include <QtCore/QVariant>
#include <QtNetwork/QLocalServer>
#include <QtNetwork/QLocalSocket>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <string>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace veyra {

namespace {
// A request is one short line; anything longer is no request of ours.
constexpr qint64 maxRequestBytes = 64;
constexpr const char* doneAnswer = "ok\n";
// The request came too late: its sender gave up on it, so it was not carried out.
constexpr const char* lateAnswer = "late\n";
// Marks the connections being served, among the server's children (which include those still pending).
constexpr const char* servedProperty = "veyraServed";

// The user the process at the other end of a connected local socket runs as, as the kernel knows it.
std::optional<uid_t> peerUser(qintptr socket)
{
    struct ucred credentials { };
    socklen_t size = sizeof credentials;
    if (socket < 0 || ::getsockopt(int(socket), SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0)
        return std::nullopt;
    return credentials.uid;
}

int remainingMs(const QDeadlineTimer& deadline)
{
    return int(std::max<qint64>(0, deadline.remainingTime()));
}

std::string octal(mode_t mode)
{
    char text[8];
    std::snprintf(text, sizeof text, "%04o", unsigned(mode & 07777));
    return text;
}
} // namespace

InstanceLock::InstanceLock(std::filesystem::path f, QObject* parent, uid_t user)
    : QObject(parent)
    , folder(f.empty() ? defaultFolder(user) : std::move(f))
    , user(user)
{
    pauseBeforeRetry = [] { std::this_thread::sleep_for(std::chrono::milliseconds(retryPauseMs)); };
}

InstanceLock::~InstanceLock()
{
    release();
}

void InstanceLock::release()
{
    if (server) {
        server->close();
        ::unlink(socketFile().c_str());
        server->deleteLater();
        server = nullptr;
    }
    if (fd >= 0)
        ::close(fd); // releases the lock
    fd = -1;
}

std::filesystem::path InstanceLock::defaultFolder(uid_t user)
{
    // In a runtime folder others may write, anyone could have put a "veyra" there first.
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    struct stat info { };
    if (runtime && runtime[0] == '/' && ::lstat(runtime, &info) == 0 && S_ISDIR(info.st_mode)
        && info.st_uid == user && (info.st_mode & (S_IWGRP | S_IWOTH)) == 0)
        return std::filesystem::path(runtime) / "veyra";
    return dataFolder() / "veyra-run";
}

std::string InstanceLock::folderProblem() const
{
    const std::string name = folder.string();
    struct stat info { };
    if (::lstat(folder.c_str(), &info) != 0)
        return "cannot make the folder " + name + " (" + std::strerror(errno) + ")";
    if (S_ISLNK(info.st_mode))
        return name + " is a link, not a folder of this user's own";
    if (!S_ISDIR(info.st_mode))
        return name + " is not a folder";
    if (info.st_uid != user)
        return name + " belongs to another user (uid " + std::to_string(info.st_uid) + ")";
    return name + " is not private (mode " + octal(info.st_mode) + ", it must be 0700)";
}

InstanceLock::Taken InstanceLock::take()
{
    // The parent is the runtime folder, or the user's own data folder that may not exist yet.
    std::error_code ec;
    std::filesystem::create_directories(folder.parent_path(), ec);
    if (!isPrivateFolderOf(folder, user)) {
        why = folderProblem();
        return Taken::unsafe;
    }
    fd = ::open(lockFile().c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
    if (fd < 0) {
        why = "cannot open the lock " + lockFile().string() + " ("
            + (errno == ELOOP ? std::string("it is a link") : std::string(std::strerror(errno))) + ")";
        return Taken::unsafe;
    }
    struct stat info { };
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        fd = -1;
        why = "the lock " + lockFile().string() + " is not a plain file";
        return Taken::unsafe;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        ::close(fd);
        fd = -1;
        if (error == EWOULDBLOCK)
            return Taken::held;
        why = "cannot lock " + lockFile().string() + " (" + std::strerror(error) + ")";
        return Taken::unsafe;
    }
    const std::string pid = std::to_string(::getpid()) + "\n";
    if (::ftruncate(fd, 0) == 0)
        (void)!::pwrite(fd, pid.data(), pid.size(), 0);
    return Taken::taken;
}

InstanceLock::Outcome InstanceLock::tryTake()
{
    switch (take()) {
    case Taken::taken:
        if (serve())
            return Outcome::owner;
        release();
        return Outcome::unsafe;
    case Taken::held:
        return Outcome::unanswered;
    case Taken::unsafe:
        break;
    }
    return Outcome::unsafe;
}

InstanceLock::Outcome InstanceLock::start(HandOverRequest::Action action)
{
    return start(action,
        HandOverDeadline::after(HandOverRequest::Clock::now(), std::chrono::milliseconds(answerTimeoutMs)));
}

InstanceLock::Outcome InstanceLock::start(HandOverRequest::Action action, const HandOverDeadline& handOver)
{
    if (fd >= 0)
        return Outcome::owner;
    // One deadline for the whole exchange. A holder may have the lock before its socket listens (it
    // is starting), or may be on its way out: until the deadline both are tried again.
    const QDeadlineTimer deadline(handOver.giveUp);
    const HandOverRequest request { action, handOver.request };
    for (;;) {
        const Outcome taken = tryTake();
        if (taken != Outcome::unanswered)
            return taken;
        // Past the deadline a request is only dropped by the holder: it is not sent.
        if (deadline.hasExpired())
            return Outcome::unanswered;
        switch (ask(request, deadline)) {
        case Asked::answered:
            return Outcome::handedOver;
        case Asked::unanswered:
            return Outcome::unanswered;
        case Asked::refused:
            return Outcome::unsafe;
        case Asked::notListening:
            break;
        }
        if (deadline.hasExpired())
            return Outcome::unanswered;
        pauseBeforeRetry();
    }
}

InstanceLock::Asked InstanceLock::ask(const HandOverRequest& request, const QDeadlineTimer& deadline)
{
    struct stat info { };
    if (::lstat(socketFile().c_str(), &info) == 0 && !S_ISSOCK(info.st_mode)) {
        why = socketFile().string() + " is not a socket";
        return Asked::refused;
    }
    QLocalSocket socket;
    socket.connectToServer(QString::fromStdString(socketFile().string()));
    if (!socket.waitForConnected(remainingMs(deadline)))
        return Asked::notListening;
    const auto peer = peerUser(socket.socketDescriptor());
    if (!peer || *peer != user) {
        why = "the process listening on " + socketFile().string() + " runs as another user"
            + (peer ? " (uid " + std::to_string(*peer) + ")" : std::string());
        return Asked::refused;
    }
    socket.write((request.line() + "\n").c_str());
    if (!socket.waitForBytesWritten(remainingMs(deadline)))
        return socket.state() == QLocalSocket::ConnectedState ? Asked::unanswered : Asked::notListening;
    // A stopped holder still accepts the connection (the kernel does), but never answers.
    while (!socket.canReadLine()) {
        if (socket.waitForReadyRead(remainingMs(deadline)) || socket.canReadLine())
            continue;
        // Closed without an answer: a holder that had no room for us, or one on its way out.
        return socket.state() == QLocalSocket::ConnectedState ? Asked::unanswered : Asked::notListening;
    }
    // A holder that found the request late did not carry it out.
    return socket.readLine() == doneAnswer ? Asked::answered : Asked::unanswered;
}

long InstanceLock::holder() const
{
    const int in = ::open(lockFile().c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (in < 0)
        return 0;
    char buffer[32] = {};
    const ssize_t n = ::read(in, buffer, sizeof buffer - 1);
    ::close(in);
    return n > 0 ? std::strtol(buffer, nullptr, 10) : 0;
}

int InstanceLock::clients() const
{
    if (!server)
        return 0;
    int count = 0;
    for (const QLocalSocket* client : server->findChildren<QLocalSocket*>(Qt::FindDirectChildrenOnly))
        count
            += client->property(servedProperty).toBool() && client->state() != QLocalSocket::UnconnectedState;
    return count;
}

bool InstanceLock::serve()
{
    // We hold the lock in our own folder, so a socket left here is a crashed holder's; anything else
    // at its name is no leftover of ours and stays.
    struct stat info { };
    if (::lstat(socketFile().c_str(), &info) == 0) {
        if (!S_ISSOCK(info.st_mode)) {
            why = socketFile().string() + " is not a socket";
            return false;
        }
        ::unlink(socketFile().c_str());
    }
    server = new QLocalServer(this);
    server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server->listen(QString::fromStdString(socketFile().string()))) {
        why = "cannot listen on " + socketFile().string() + " (" + server->errorString().toStdString() + ")";
        delete server;
        server = nullptr;
        return false;
    }
    connect(server, &QLocalServer::newConnection, this, &InstanceLock::accept);
    return true;
}

void InstanceLock::accept()
{
    while (QLocalSocket* client = server->nextPendingConnection()) {
        const bool room = clients() < maxClients;
        const auto peer = peerUser(client->socketDescriptor());
        if (!room || !peer || *peer != user) {
            client->abort();
            client->deleteLater();
            continue;
        }
        client->setProperty(servedProperty, true);
        connect(client, &QLocalSocket::disconnected, client, &QObject::deleteLater);
        // A client that never sends its request would hold its connection (and a descriptor) forever.
        auto* patience = new QTimer(client);
        patience->setSingleShot(true);
        connect(patience, &QTimer::timeout, client, [client] {
            client->abort();
            client->deleteLater();
        });
        patience->start(requestTimeoutMs);
        connect(client, &QLocalSocket::readyRead, this, [this, client, patience] {
            if (!client->canReadLine()) {
                if (client->bytesAvailable() > maxRequestBytes)
                    client->abort();
                return;
            }
            patience->stop();
            answer(client);
        });
    }
}

void InstanceLock::answer(QLocalSocket* client)
{
    const auto request = HandOverRequest::parse(client->readLine(maxRequestBytes).trimmed().toStdString());
    if (!request) {
        client->abort();
        return;
    }
    // Read only now, when a stopped holder has been woken, say: its sender may have given up long ago.
    const bool due = request->isDueAt(now());
    client->write(due ? doneAnswer : lateAnswer);
    client->flush();
    client->disconnectFromServer();
    if (due && onRequest)
        onRequest(request->action);
}

} // namespace veyra
