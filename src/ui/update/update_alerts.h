#pragma once
// The modal alerts of installing and updating Veyra, as QMessageBox dialogs. Main thread.

#include "core/update/update_decision.h"

#include <functional>

class QMessageBox;
#include <string>

namespace veyra::UpdateAlerts {

// Runs one alert modally, centred on the screen and kept above other windows; answers 1000 for the
// first button, 1001 for the second, 1002 for the third. The first button is the default; Esc answers
// the last.
// Only for a caller at the top of a fresh turn of the event loop: it runs a loop of its own.
int run(const UpdateAlert& alert);
// Shows the same alert and returns at once; `answered` (which may be empty) hears the answer as `run`
// gives it.
void show(const UpdateAlert& alert, std::function<void(int response)> answered);

// Shows an alert that only informs and returns at once: the box stays until its button (Enter, Esc) or
// the next such alert closes it, and nothing waits for it. Its accessible name is the message, its
// description the informative text. Answers the box (owned by Qt: it deletes itself once closed).
QMessageBox* inform(const UpdateAlert& alert);

// The alert shown when Veyra was started from outside an applications folder: "先拖到“应用程序”".
UpdateAlert dragIntoApplicationsAlert();

// Shows that alert through `showAlert` and returns; once it is answered, reveals the bundle in the file
// manager through `reveal`, then calls `then`.
void askToDragIntoApplications(const std::string& bundlePath,
    const std::function<void(const UpdateAlert&, std::function<void(int)>)>& showAlert,
    std::function<void(const std::string&)> reveal, std::function<void()> then);

} // namespace veyra::UpdateAlerts
