#include "TPopupMenu.h"

#include "TMenuItem.h"

#include <QAction>
#include <QMenu>

TPopupMenu::TPopupMenu(QObject* owner)
    : QObject(owner)
    , menu_(std::make_unique<QMenu>()) {}

TPopupMenu::~TPopupMenu() = default;

void TPopupMenu::Add(TMenuItem* item) {
    items_.emplace_back(item);
    menu_->addAction(item->Action());
}

void TPopupMenu::Popup(int x, int y) {
    QAction* chosen = menu_->exec(QPoint(x, y));
    if (!chosen)
        return;
    for (const QPointer<TMenuItem>& item : items_) {
        if (item && item->Action() == chosen) {
            item->Click();
            return;
        }
    }
}
