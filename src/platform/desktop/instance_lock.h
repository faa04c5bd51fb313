#pragma once
// The second guard of the single instance, beside the bus name: a lock file in the runtime folder,
// held by the running Veyra for its whole life, and a local socket beside it that takes the requests
// "show" and "toggle". It works without a session bus, and it tells a second process that a first one
// exists even when that one is stopped and answers nothing, so two never write the user's files at
// once. Main thread.

#include <QtCore/QObject>

#include <filesystem>
#include <functional>
#include <string>

class QLocalServer;

namespace veyra {

class InstanceLock : public QObject {
    Q_OBJECT
public:
    // How long a second process waits for the holder's answer.
    static constexpr int answerTimeoutMs = 3000;
    static constexpr const char* lockName = "instance.lock";
    static constexpr const char* socketName = "instance.socket";

    enum class Outcome {
        owner, // this process holds the lock and serves requests
        handedOver, // another process holds it and took the request
        unanswered, // another process holds it and did not answer
        unguarded, // no lock can be made here (no writable folder): run without it
    };

    // `folder` holds the lock and the socket; empty means defaultFolder().
    explicit InstanceLock(std::filesystem::path folder = {}, QObject* parent = nullptr);
    ~InstanceLock() override;

    // $XDG_RUNTIME_DIR/veyra when the runtime folder is set, else "veyra-run" in the data folder.
    static std::filesystem::path defaultFolder();

    // Takes the lock (owner at once when this object holds it); when another process holds it, sends it
    // `request` and waits for its answer.
    Outcome start(const std::string& request);
    // Takes the lock when it is free; never talks to a holder.
    Outcome tryTake();

    // Gives the lock and the socket up while the process goes on (an updated copy started next takes
    // them); afterwards this object holds nothing.
    void release();

    // The holder's process id as it wrote it in the lock file; 0 when unknown.
    long holder() const;
    std::filesystem::path lockFile() const { return folder / lockName; }

    // Called with each request another process sends.
    std::function<void(const std::string& request)> onRequest;

private:
    bool take();
    void serve();

    std::filesystem::path folder;
    int fd = -1;
    QLocalServer* server = nullptr;
};

} // namespace veyra
