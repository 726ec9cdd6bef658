#pragma once

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QStringList>
#include <QTimer>
#include <functional>

class QAction;
class QMenu;

// Watches a pop-up menu that the program opens in a nested loop of its own. Once the menu is
// on screen it records what the user sees, then closes it the way the user would: a real
// click on one of its items, or Escape. A menu left open is closed after a bound, so no test
// can hang in it.
class MenuCatcher : public QObject {
    Q_OBJECT
public:
    explicit MenuCatcher(QMenu* menu);

    // What to do with the next opening: click the item with this caption (as it reads when
    // the menu opens), or press Escape when the caption is empty.
    void SetChoice(const QString& caption) { choice_ = caption; }
    // Runs while the menu closes, before the chosen item's command can run.
    void OnHide(std::function<void()> callback) { onHide_ = std::move(callback); }

    int Opened() const { return opened_; }
    int Closed() const { return closed_; }
    bool TimedOut() const { return timedOut_; }
    bool ChoiceMissing() const { return choiceMissing_; }
    // As the menu showed at its last opening.
    QStringList Captions() const { return captions_; }
    QRect Geometry() const { return geometry_; }
    QPoint Cursor() const { return cursor_; }
    QRect Screen() const { return screen_; }
    // Empty when the menu lay with its top-left corner at the cursor, moved only where it
    // would leave the screen; else what was wrong.
    QString PlacementProblem() const;

private:
    void Shown();
    void Poll();
    void Hidden();
    void Act();

    QPointer<QMenu> menu_;
    QTimer poll_;
    QTimer bound_;
    QString choice_;
    std::function<void()> onHide_;
    int opened_ = 0;
    int closed_ = 0;
    bool timedOut_ = false;
    bool choiceMissing_ = false;
    bool acted_ = false;
    QStringList captions_;
    QRect geometry_;
    QPoint cursor_;
    QRect screen_;
};
