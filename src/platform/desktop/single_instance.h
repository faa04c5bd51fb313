#pragma once
// Keeps Veyra to one process per session: the first one owns the bus name "local.qol.vorela" and
// answers requests to show or toggle its launcher; a later one hands its request over and exits.
// Without a session bus every process runs alone. Main thread.

#include <QtCore/QObject>
#include <QtCore/QString>

#include <functional>

namespace veyra {

class SingleInstance : public QObject {
    Q_OBJECT
public:
    static constexpr const char* objectPath = "/local/qol/vorela";
    static constexpr const char* interfaceName = "local.qol.vorela";
    static constexpr int handOverTimeoutMs = 5000;

    enum class Request { show, toggle };
    enum class Role {
        primary, // this process owns the name and serves requests
        handedOver, // another process owns it and took the request
        alone, // no session bus (or it refused): run without the hand-over
    };

    // `busConnectionName` names a connection made by QDBusConnection::connectToBus (tests); empty means
    // the session bus.
    explicit SingleInstance(QObject* parent = nullptr, const QString& busConnectionName = QString());
    ~SingleInstance() override;

    // Claims the name or, when another process holds it, sends it `request` and waits for its answer.
    Role start(Request request);
    Role role() const { return current; }
    // Gives the name up while the process goes on: an updated copy started next claims it. Afterwards
    // the role is `alone`.
    void release();

    // Called for requests from other processes, and for the query below.
    std::function<void()> onShow;
    std::function<void()> onToggle;
    std::function<bool()> isShowing;

    // The bus-facing side: methods "Show", "Toggle" and "IsShowing" of interfaceName.
    void show();
    void toggle();
    bool showing() const;

private:
    QString connectionName;
    Role current = Role::alone;
    QObject* adaptor = nullptr;
};

} // namespace veyra
