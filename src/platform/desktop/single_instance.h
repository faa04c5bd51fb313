#pragma once
// Keeps Veyra to one process per session: the first one owns the bus name "local.qol.vorela" and
// answers requests to show or toggle its launcher; a later one hands its request over and exits.
// Without a session bus every process runs alone. Main thread.
//
// A request carries the moment its sender stops waiting (HandOverRequest); the first one drops a
// request it reads after that moment, as from a sender that has already said it got no answer.

#include "core/shell/hand_over_request.h"

#include <QtCore/QObject>
#include <QtCore/QString>

#include <functional>

namespace veyra {

class SingleInstance : public QObject {
    Q_OBJECT
public:
    static constexpr const char* objectPath = "/local/qol/vorela";
    static constexpr const char* interfaceName = "local.qol.vorela";

    using Request = HandOverRequest::Action;
    enum class Role {
        primary, // this process owns the name and serves requests
        handedOver, // another process owns it and took the request
        alone, // no session bus (or it refused): run without the hand-over
    };

    // `busConnectionName` names a connection made by QDBusConnection::connectToBus (tests); empty means
    // the session bus.
    explicit SingleInstance(QObject* parent = nullptr, const QString& busConnectionName = QString());
    ~SingleInstance() override;

    // Claims the name or, when another process holds it, sends it `request` and waits for its answer
    // until the deadline (HandOverDeadline::defaultWait from now when not given). Past the deadline the
    // role is `alone`: the caller's lock then tells a holder that does not answer from none at all.
    Role start(Request request);
    Role start(Request request, const HandOverDeadline& deadline);
    Role role() const { return current; }
    // Gives the name up while the process goes on: an updated copy started next claims it. Afterwards
    // the role is `alone`.
    void release();

    // Called for requests from other processes, and for the query below.
    std::function<void()> onShow;
    std::function<void()> onToggle;
    std::function<bool()> isShowing;
    // The clock a request's deadline is compared with when it is read; settable for tests.
    std::function<HandOverRequest::Clock::time_point()> now = HandOverRequest::Clock::now;

    // The bus-facing side: methods "Show", "Toggle" and "IsShowing" of interfaceName, and "ShowBefore"
    // and "ToggleBefore", which take the deadline's wire time (int64) and answer whether the request
    // was carried out; the methods without one are kept for older Veyras.
    void show();
    void toggle();
    bool showing() const;
    // Whether a request with `deadline`, read now, is still to be carried out.
    bool isDue(const std::optional<HandOverRequest::Clock::time_point>& deadline) const;

private:
    QString connectionName;
    Role current = Role::alone;
    QObject* adaptor = nullptr;
};

} // namespace veyra
