#pragma once
// The second guard of the single instance, beside the bus name: a lock file in the runtime folder,
// held by the running Veyra for its whole life, and a local socket beside it that takes the requests
// "show" and "toggle" (HandOverRequest's lines). It works without a session bus, and it tells a second
// process that a first one exists even when that one is stopped and answers nothing, so two never write the
// user's files at once. Main thread.
//
// Everything here is trusted only when it is this user's own: the folder must be a real folder owned
// by the user with mode 0700 (made so when missing, never changed when found otherwise), the lock is
// opened without following links, and both ends of the socket check that the other end runs as the
// same user. Where that cannot be had the outcome is `unsafe` and the process must not start.

#include "core/shell/hand_over_request.h"

#include <QtCore/QObject>

#include <filesystem>
#include <functional>
#include <string>

#include <sys/types.h>
#include <unistd.h>

class QDeadlineTimer;
class QLocalServer;
class QLocalSocket;

namespace veyra {

class InstanceLock : public QObject {
    Q_OBJECT
public:
    // How long a second process waits, all told, for the holder's answer; a holder that is still
    // starting (the lock taken, the socket not yet listening) is waited for within this time too.
    static constexpr int defaultAnswerTimeoutMs = int(HandOverDeadline::defaultWait.count());
    // How long a connected client may take to send its request before it is dropped.
    static constexpr int defaultRequestTimeoutMs = 1000;
    // Connections served at once; more are closed as they come.
    static constexpr int maxClients = 32;
    // The pause between two attempts to reach a holder that does not listen yet.
    static constexpr int retryPauseMs = 20;
    static constexpr const char* lockName = "instance.lock";
    static constexpr const char* socketName = "instance.socket";

    enum class Outcome {
        owner, // this process holds the lock and serves requests
        handedOver, // another process holds it and took the request
        unanswered, // another process holds it and did not answer in time
        unsafe, // no lock of this user's own can be had here (see problem()): do not start
    };

    // `folder` holds the lock and the socket; empty means defaultFolder(user). `user` is whose the
    // folder and the other end of the socket must be.
    explicit InstanceLock(
        std::filesystem::path folder = {}, QObject* parent = nullptr, uid_t user = ::geteuid());
    ~InstanceLock() override;

    // $XDG_RUNTIME_DIR/veyra when the runtime folder is set and is `user`'s own (a real folder owned by
    // `user` that neither group nor others may write), else "veyra-run" in the data folder.
    static std::filesystem::path defaultFolder(uid_t user = ::geteuid());

    // Takes the lock (owner at once when this object holds it); when another process holds it, sends it
    // `action` and waits for its answer until the deadline (`answerTimeoutMs` from now when not given;
    // a deadline shared with the bus's hand-over otherwise).
    Outcome start(HandOverRequest::Action action);
    Outcome start(HandOverRequest::Action action, const HandOverDeadline& deadline);
    // Takes the lock when it is free; never talks to a holder.
    Outcome tryTake();

    // Gives the lock and the socket up while the process goes on (an updated copy started next takes
    // them); afterwards this object holds nothing.
    void release();

    // The holder's process id as it wrote it in the lock file; 0 when unknown.
    long holder() const;
    std::filesystem::path lockFile() const { return folder / lockName; }
    std::filesystem::path socketFile() const { return folder / socketName; }
    // Why the last outcome was `unsafe`, in words for the user.
    const std::string& problem() const { return why; }
    // The connections being served now.
    int clients() const;

    // Called with each request another process sends, unless it is read after its deadline.
    std::function<void(HandOverRequest::Action action)> onRequest;

    // Settable for tests: the wait for an answer, the wait for a client's request, how the pause
    // between two attempts to reach a starting holder passes, and the holder's clock, read as each
    // request is read.
    int answerTimeoutMs = defaultAnswerTimeoutMs;
    int requestTimeoutMs = defaultRequestTimeoutMs;
    std::function<void()> pauseBeforeRetry;
    std::function<HandOverRequest::Clock::time_point()> now = HandOverRequest::Clock::now;

private:
    enum class Taken { taken, held, unsafe };
    enum class Asked { answered, notListening, unanswered, refused };

    Taken take();
    bool serve();
    void accept();
    Asked ask(const HandOverRequest& request, const QDeadlineTimer& deadline);
    void answer(QLocalSocket* client);
    std::string folderProblem() const;

    std::filesystem::path folder;
    uid_t user;
    int fd = -1;
    QLocalServer* server = nullptr;
    std::string why;
};

} // namespace veyra
