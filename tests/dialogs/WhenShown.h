#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <functional>

class TForm;

// Runs `body` once, from inside the window's own loop, right after `window` is next shown:
// a modal window's loop is nested in the call that showed it, so a test can only act on it
// from there. If the body leaves the window open (a failed check), `rescue` runs five
// seconds later and then every second until it is closed, at most ten
// times, so a failure never hangs the test.
class WhenShown : public QObject {
    Q_OBJECT
public:
    WhenShown(QWidget* window, std::function<void()> body, std::function<void()> rescue = {});
    ~WhenShown() override;

    bool Ran() const { return ran_; }

    // Shows `form` modally as the program does and runs `body` inside its loop, `rescue` should
    // the body leave it open; the modal result. `*rescued` tells whether the rescue had to run.
    static int ShowModalAndRun(TForm* form, std::function<void()> body,
                               std::function<void()> rescue, bool* rescued);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Run();
    void Rescue();

    QPointer<QWidget> window_;
    std::function<void()> body_;
    std::function<void()> rescue_;
    bool armed_ = true;
    bool ran_ = false;
    int polls_ = 0;
    int rescues_ = 0;
};
