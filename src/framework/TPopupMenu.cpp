#include "TPopupMenu.h"

#include "TApplication.h"
#include "TFont.h"
#include "TMenuItem.h"

#include <QAction>
#include <QMenu>

TPopupMenu::TPopupMenu(QObject* owner)
    : QObject(owner)
    , menu_(std::make_unique<QMenu>()) {
    // The platform's menus are set in its Japanese Gothic face; Qt's default font has no
    // Japanese glyphs and would leave the captions to whatever fallback fontconfig picks.
    const TFont font;
    menu_->setFont(font.ToQFont());
}

TPopupMenu::~TPopupMenu() = default;

void TPopupMenu::Add(TMenuItem* item) {
    items_.emplace_back(item);
    menu_->addAction(item->Action());
}

void TPopupMenu::Popup(int x, int y) {
    QAction* chosen = nullptr;
    {
        const TApplication::ModalScope modal(Application);
        chosen = menu_->exec(QPoint(x, y));
    }
    if (!chosen)
        return;
    for (const QPointer<TMenuItem>& item : items_) {
        if (item && item->Action() == chosen) {
            item->Click();
            return;
        }
    }
}
