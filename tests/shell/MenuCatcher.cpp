/*
 * Follows one QMenu through its openings by way of aboutToShow and aboutToHide. Showing resets the
 * per-opening state and starts two timers: a short poll that waits until the menu can be read, and
 * a long bound that closes a menu left open. The first poll to find it exposed records it, then
 * sends the input; hiding stops both timers. PlacementProblem() uses the recorded rectangles, so
 * it can run after the menu has gone.
 */
#include "MenuCatcher.h"

#include "Xdotool.h"

#include <QAction>
#include <QCursor>
#include <QMenu>
#include <QScreen>
#include <QTest>
#include <QWindow>

MenuCatcher::MenuCatcher(QMenu* menu)
    : menu_(menu) {
    poll_.setInterval(10);
    connect(&poll_, &QTimer::timeout, this, &MenuCatcher::Poll);
    bound_.setSingleShot(true);
    bound_.setInterval(8000);
    connect(&bound_, &QTimer::timeout, this, [this] {
        if (menu_ && menu_->isVisible()) {
            timedOut_ = true;
            menu_->close();
        }
    });
    connect(menu, &QMenu::aboutToShow, this, &MenuCatcher::Shown);
    connect(menu, &QMenu::aboutToHide, this, &MenuCatcher::Hidden);
}

void MenuCatcher::Shown() {
    ++opened_;
    acted_ = false;
    captions_.clear();
    poll_.start();
    bound_.start();
}

void MenuCatcher::Poll() {
    // Read the menu once it is mapped where the window system put it.
    if (!menu_ || acted_ || !menu_->isVisible() || !menu_->windowHandle() ||
        !menu_->windowHandle()->isExposed())
        return;
    // Everything is recorded before Act(), since its input may close the menu before it returns.
    // With acted_ set, one opening gets one input.
    poll_.stop();
    acted_ = true;
    for (QAction* action : menu_->actions())
        captions_ << (action->isSeparator() ? QStringLiteral("-") : action->text());
    geometry_ = menu_->geometry();
    cursor_ = QCursor::pos();
    screen_ = menu_->screen()->geometry();
    Act();
}

void MenuCatcher::Act() {
    // Wayland gives no client a way to send input to another: there Qt Test posts it.
    const bool onX11 = xdotool::OnX11();
    if (choice_.isEmpty()) {
        // Start() does not wait for xdotool, so control goes back to the event loop that has to
        // handle the input.
        if (onX11)
            xdotool::Start(xdotool::Key(QStringLiteral("Escape")));
        else
            QTest::keyClick(menu_, Qt::Key_Escape);
        return;
    }
    for (QAction* action : menu_->actions()) {
        if (action->text() == choice_) {
            const QRect item = menu_->actionGeometry(action);
            if (onX11)
                xdotool::Start(xdotool::ClickAt(menu_->mapToGlobal(item.center()), 1));
            else
                QTest::mouseClick(menu_, Qt::LeftButton, Qt::NoModifier, item.center());
            return;
        }
    }
    // With no matching caption the menu is closed at once instead of waiting for the bound. The
    // flag stays set through later openings.
    choiceMissing_ = true;
    menu_->close();
}

void MenuCatcher::Hidden() {
    ++closed_;
    poll_.stop();
    bound_.stop();
    if (onHide_)
        onHide_();
}

QString MenuCatcher::PlacementProblem() const {
    const QRect& menu = geometry_;
    const QString where = QStringLiteral("menu %1,%2 %3x%4, cursor %5,%6")
                              .arg(menu.x())
                              .arg(menu.y())
                              .arg(menu.width())
                              .arg(menu.height())
                              .arg(cursor_.x())
                              .arg(cursor_.y());
    if (!screen_.contains(menu))
        return QStringLiteral("off screen: ") + where;
    // QRect::right() is left + width - 1, hence the + 1. On a screen spanning 0 to 1919, a menu
    // 200 wide fits with the cursor at 1720 (1920 <= 1920). At 1800 it does not, so its left must
    // be 1720, touching the edge, or 1600, ending beside the cursor.
    const bool fitsRight = cursor_.x() + menu.width() <= screen_.right() + 1;
    const bool fitsBelow = cursor_.y() + menu.height() <= screen_.bottom() + 1;
    // Where it does not fit it is moved, either just far enough to touch the screen's edge or
    // over to the other side of the cursor.
    const bool shiftedX = menu.right() == screen_.right() || menu.right() + 1 == cursor_.x();
    const bool shiftedY = menu.bottom() == screen_.bottom() || menu.bottom() + 1 == cursor_.y();
    if (fitsRight ? menu.left() != cursor_.x() : !shiftedX)
        return QStringLiteral("not at the cursor horizontally: ") + where;
    if (fitsBelow ? menu.top() != cursor_.y() : !shiftedY)
        return QStringLiteral("not at the cursor vertically: ") + where;
    return {};
}
