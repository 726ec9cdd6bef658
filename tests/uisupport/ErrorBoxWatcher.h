#pragma once

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <functional>

class QMessageBox;

// Watches for message boxes as they come up, records what they show and, unless told
// otherwise, dismisses each with OK from its own nested loop.
class ErrorBoxWatcher : public QObject {
    Q_OBJECT
public:
    struct Box {
        QString title;
        QString text;
        int icon = 0;
        int buttons = 0;
        QStringList disabledWindows; // object names of the windows disabled while it was up
        QString owner;               // object name of the window it is transient for
    };

    explicit ErrorBoxWatcher(bool dismiss = true);
    ~ErrorBoxWatcher() override;

    const QList<Box>& Boxes() const { return boxes_; }
    QStringList Texts() const;
    QStringList Titles() const;
    int Count() const { return int(boxes_.size()); }
    // Runs when a box has come up, before it is dismissed.
    void OnShown(std::function<void(QMessageBox*)> callback) { onShown_ = std::move(callback); }
    void SetDismiss(bool dismiss) { dismiss_ = dismiss; }
    // The box on screen now, if one is.
    static QMessageBox* Visible();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Shown(QMessageBox* box);

    QList<Box> boxes_;
    bool dismiss_;
    std::function<void(QMessageBox*)> onShown_;
};
