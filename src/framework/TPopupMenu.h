#pragma once

#include <QObject>
#include <QPointer>
#include <memory>
#include <vector>

class QMenu;
class QWidget;
class TMenuItem;

// A pop-up menu opened from code. Popup runs it modally in a nested loop and returns once it
// has closed; only then does the chosen item's OnClick run.
class TPopupMenu : public QObject {
    Q_OBJECT
public:
    explicit TPopupMenu(QObject* owner);
    ~TPopupMenu() override;

    // Appends an item; the menu shows the items in the order they were added.
    void Add(TMenuItem* item);
    int Count() const { return static_cast<int>(items_.size()); }
    TMenuItem* Items(int index) const { return items_.at(std::size_t(index)); }

    // Opens the menu with its top-left corner at the screen point (x, y), moved as needed to
    // stay on the screen.
    void Popup(int x, int y);
    QMenu* Menu() const { return menu_.get(); }

private:
    // Not parented to a form: the menu keeps the desktop's menu font and colours.
    std::unique_ptr<QMenu> menu_;
    std::vector<QPointer<TMenuItem>> items_;
};
