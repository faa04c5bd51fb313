#pragma once
// Runs the program's own alerts: centred on the screen and above the launcher, with
// `isPresenting` set while one is up. A click in any other window of the program while an alert is
// up hides the launcher (the click itself goes no further); afterwards the taskbar state is applied
// again. Main thread; alerts do not nest.

#include <QtCore/QObject>

#include <QtCore/QStringList>

#include <functional>
#include <memory>
#include <vector>

class QDialog;
class QMessageBox;

namespace veyra {

class AlertRunner : public QObject {
public:
    // The first button's response, as alerts number them; the second is +1, the third +2.
    static constexpr int firstButton = 1000;
    // What a closed alert (Esc, the window's close button) answers.
    static constexpr int noButton = 0;

    // A click outside the alert: hide the launcher.
    std::function<void()> onClickOutside;
    // The alert is gone: re-apply the taskbar state.
    std::function<void()> onFinished;
    // Called with the alert once it is on screen (tests answer it from here).
    std::function<void(QDialog&)> onShown;

    bool isPresenting() const { return presenting; }

    // A message box with these texts and buttons in this order: the first is the default one, the
    // last answers Esc.
    static std::unique_ptr<QMessageBox> alert(
        const QString& message, const QString& informative, const QStringList& buttons);

    // Runs `box` until a button is pressed; the buttons of `alert` count in their order.
    int run(QMessageBox& box);
    // Runs any dialog the same way; answers its result code.
    int runDialog(QDialog& dialog);
    // Shows `box` the same way but returns at once, with no event loop of its own: `done` is called
    // with the response (as `run` answers it) once a button is pressed or the box closed, and the box
    // is deleted then. For alerts raised from a timer or an event handler. While another alert is up,
    // it waits its turn and is shown once that one is gone.
    void open(std::unique_ptr<QMessageBox> box, std::function<void(int)> done);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void begin(QDialog& dialog);
    void end();
    static int responseOf(QMessageBox& box);

    void showNextWaiting();

    struct Waiting {
        std::unique_ptr<QMessageBox> box;
        std::function<void(int)> done;
    };
    std::vector<Waiting> waiting;
    QDialog* current = nullptr;
    bool presenting = false;
    bool swallowRelease = false;
};

} // namespace veyra
