#pragma once
// The shows, hides and toggles of the launcher asked for while it cannot be shown yet (its start is
// still reading the user's files), reduced to what they add up to. The launcher is hidden until then,
// so a toggle shows it unless a request before it did. Pure; one thread.

namespace veyra {

class HeldRequests {
public:
    enum class Request { show, hide, toggle };

    void hold(Request request);
    // Whether the launcher is to be shown once it can be; what was held is forgotten.
    bool takeShown();

private:
    bool shown = false;
};

} // namespace veyra
