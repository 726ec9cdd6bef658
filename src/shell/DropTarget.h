#pragma once

#include <QObject>
#include <QStringList>

class QEvent;
class TForm;

// Takes the files dragged onto its window and posts them to it as WM_DROPFILES, as the shell
// does, once the drag has ended. Files only, and only while the window is enabled: under a
// modal dialog or an error box the drop is refused.
class DropTarget : public QObject {
    Q_OBJECT
public:
    explicit DropTarget(TForm* window);
    ~DropTarget() override;

    TForm* Window() const { return window_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TForm* window_;
    bool windowGoing_ = false; // the window is being destroyed
    QStringList dragged_;      // the local files of the drag over the window
};
