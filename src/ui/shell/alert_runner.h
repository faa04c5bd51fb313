#pragma once
// Runs the program's own alerts: centred on the screen and above the launcher, with
// `isPresenting` set while one is up. A click in any other window of the program while an alert is
// up hides the launcher (the click itself goes no further); afterwards the taskbar state is applied
// again. Main thread; alerts do not nest: one opened while another is up waits for it.

#include <QtCore/QObject>

#include <QtCore/QStringList>

#include <deque>
#include <functional>
#include <memory>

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

    ~AlertRunner() override;

    // Shows `box` and returns at once; `done` hears the answer when it closes (the buttons of `alert`
    // count in their order). The runner keeps the box until then. Safe from any handler, an
    // animation's or a timer's included: nothing waits.
    void open(std::unique_ptr<QMessageBox> box, std::function<void(int answer)> done = {});
    // Opens any dialog the same way; `done` hears its result code.
    void openDialog(std::unique_ptr<QDialog> dialog, std::function<void(int result)> done = {});

    // Runs `box` in a loop of its own until a button is pressed and answers as `open` does. Only for
    // a caller at the top of a fresh turn of the event loop (never inside an animation, a timer or an
    // event handler, whose own work would stand still meanwhile).
    int run(QMessageBox& box);
    // Runs any dialog the same way; answers its result code.
    int runDialog(QDialog& dialog);

    // The answer `box` gave, as `open` and `run` count it.
    static int answerOf(QMessageBox& box);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Waiting {
        std::unique_ptr<QDialog> dialog;
        std::function<void(QDialog&)> done;
    };
    void present(Waiting next);
    void conclude();
    void presentWaiting();
    void begin(QDialog& dialog);
    void end();

    QDialog* current = nullptr;
    Waiting opened; // the dialog `open` showed, while it is up
    std::deque<Waiting> waiting;
    bool presenting = false;
    bool swallowRelease = false;
};

} // namespace veyra
