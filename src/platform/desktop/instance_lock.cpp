#include "platform/desktop/instance_lock.h"

#include "core/state/data_folder.h"

#include <QtNetwork/QLocalServer>
#include <QtNetwork/QLocalSocket>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace veyra {

namespace {
// A request is one short line; anything longer is no request of ours.
constexpr qint64 maxRequestBytes = 64;
constexpr const char* answer = "ok\n";
} // namespace

InstanceLock::InstanceLock(std::filesystem::path f, QObject* parent)
    : QObject(parent)
    , folder(f.empty() ? defaultFolder() : std::move(f))
{
}

InstanceLock::~InstanceLock()
{
    release();
}

void InstanceLock::release()
{
    if (server) {
        server->close();
        ::unlink((folder / socketName).c_str());
        server->deleteLater();
        server = nullptr;
    }
    if (fd >= 0)
        ::close(fd); // releases the lock
    fd = -1;
}

std::filesystem::path InstanceLock::defaultFolder()
{
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && runtime[0] == '/')
        return std::filesystem::path(runtime) / "veyra";
    return dataFolder() / "veyra-run";
}

bool InstanceLock::take()
{
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    ::chmod(folder.c_str(), 0700);
    fd = ::open(lockFile().c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
    if (fd < 0)
        return false;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        fd = -1;
        return false;
    }
    const std::string pid = std::to_string(::getpid()) + "\n";
    if (::ftruncate(fd, 0) == 0)
        (void)!::pwrite(fd, pid.data(), pid.size(), 0);
    return true;
}

InstanceLock::Outcome InstanceLock::tryTake()
{
    if (take()) {
        serve();
        return Outcome::owner;
    }
    return errno == EWOULDBLOCK ? Outcome::unanswered : Outcome::unguarded;
}

InstanceLock::Outcome InstanceLock::start(const std::string& request)
{
    if (fd >= 0)
        return Outcome::owner;
    const Outcome taken = tryTake();
    if (taken != Outcome::unanswered)
        return taken;
    QLocalSocket socket;
    socket.connectToServer(QString::fromStdString((folder / socketName).string()));
    if (!socket.waitForConnected(answerTimeoutMs))
        return Outcome::unanswered;
    socket.write((request + "\n").c_str());
    if (!socket.waitForBytesWritten(answerTimeoutMs))
        return Outcome::unanswered;
    // A stopped holder still accepts the connection (the kernel does), but never answers.
    while (!socket.canReadLine()) {
        if (!socket.waitForReadyRead(answerTimeoutMs))
            return Outcome::unanswered;
    }
    return socket.readLine() == answer ? Outcome::handedOver : Outcome::unanswered;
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

void InstanceLock::serve()
{
    // We hold the lock, so a socket file left here is a crashed holder's.
    const QString name = QString::fromStdString((folder / socketName).string());
    QLocalServer::removeServer(name);
    server = new QLocalServer(this);
    server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server->listen(name))
        return;
    connect(server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* client = server->nextPendingConnection()) {
            connect(client, &QLocalSocket::disconnected, client, &QObject::deleteLater);
            connect(client, &QLocalSocket::readyRead, this, [this, client] {
                if (!client->canReadLine()) {
                    if (client->bytesAvailable() > maxRequestBytes)
                        client->abort();
                    return;
                }
                const std::string request = client->readLine(maxRequestBytes).trimmed().toStdString();
                client->write(answer);
                client->flush();
                client->disconnectFromServer();
                if (onRequest)
                    onRequest(request);
            });
        }
    });
}

} // namespace veyra
