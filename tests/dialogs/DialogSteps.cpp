/*
 * Checks an open modal dialog at window level, closes it in a chosen way and verifies the state it
 * leaves. A test's data function fills its table with AddCloseRows; for each row
 * ThroughWindowManager tells whether a window manager is needed, CloseBy acts inside the dialog's
 * loop and CheckClosed judges the outcome once the loop has ended. The Qt Test macros return only
 * from the function they stand in, so a failed step does not stop its caller.
 */
#include "DialogSteps.h"

#include "Settle.h"
#include "Xdotool.h"
#include "forms/Unit1.h"
#include "framework/TForm.h"

#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QWindow>

namespace dialogsteps {

void CheckFixedSize(TForm* dialog, const QString& title, QSize size) {
    QCOMPARE(dialog->windowTitle(), title);
    QCOMPARE(dialog->size(), size);
    QWindow* window = dialog->windowHandle();
    QVERIFY(window);
    // Equal minimum and maximum are what pin the size; the current size alone would also match a
    // resizable window.
    QCOMPARE(window->minimumSize(), size);
    QCOMPARE(window->maximumSize(), size);
    const Qt::WindowFlags flags = window->flags();
    // The window type is a multi-bit value, so it is masked out and compared whole instead of
    // being tested as a flag.
    QCOMPARE(flags & Qt::WindowType_Mask, Qt::Dialog);
    QVERIFY(flags & Qt::WindowCloseButtonHint);
    QVERIFY(!(flags & Qt::WindowMinimizeButtonHint));
    QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
}

void CheckCentredOnX(TForm* dialog) {
    if (!xdotool::OnX11())
        return;
    QTRY_VERIFY(dialog->windowHandle()->frameMargins().top() > 0);
    const QSize screen = dialog->screen()->geometry().size();
    const QRect outer = dialog->frameGeometry();
    // For a screen 1024 wide and a frame 252 wide, x is (1024 - 252) / 2 = 386. A frame larger
    // than the screen gives 0, not a negative place.
    QTRY_COMPARE(dialog->frameGeometry().topLeft(),
                 QPoint(qMax(0, (screen.width() - outer.width()) / 2),
                        qMax(0, (screen.height() - outer.height()) / 2)));
}

void AddCloseRows(const QString& button, int buttonResult) {
    QTest::addColumn<CloseWay>("way");
    QTest::addColumn<int>("result");
    QTest::addRow("click on %s", qPrintable(button)) << CloseWay::Click << buttonResult;
    QTest::addRow("Enter on %s", qPrintable(button)) << CloseWay::Enter << buttonResult;
    QTest::addRow("Space on %s", qPrintable(button)) << CloseWay::Space << buttonResult;
    QTest::addRow("Esc does nothing, then %s", qPrintable(button))
        << CloseWay::EscapeThenClick << buttonResult;
    QTest::newRow("close box") << CloseWay::CloseBox << int(mrCancel);
    QTest::newRow("Alt+F4") << CloseWay::AltF4 << int(mrCancel);
    QTest::newRow("the window manager's close request") << CloseWay::CloseRequest << int(mrCancel);
}

bool ThroughWindowManager(CloseWay way) {
    // CloseRequest is left out because CloseBy makes it in-process with close(), so that row also
    // runs offscreen.
    return way == CloseWay::CloseBox || way == CloseWay::AltF4;
}

void CloseBy(TForm* dialog, QPushButton* button, CloseWay way) {
    switch (way) {
    case CloseWay::Click:
        QTest::mouseClick(button, Qt::LeftButton);
        return;
    case CloseWay::Enter:
    case CloseWay::Space:
        button->setFocus();
        QTest::keyClick(button, way == CloseWay::Enter ? Qt::Key_Return : Qt::Key_Space);
        return;
    case CloseWay::EscapeThenClick:
        // No cancel button for Esc to press, on the button or elsewhere on the form; a close
        // it set off would have begun once what it queued has run.
        QTest::keyClick(button, Qt::Key_Escape);
        QTest::keyClick(dialog, Qt::Key_Escape);
        QVERIFY(settle::QueuedWork());
        QCOMPARE(dialog->ModalResult(), int(mrNone));
        QVERIFY(dialog->isVisible());
        QVERIFY(dialog->Modal());
        QTest::mouseClick(button, Qt::LeftButton);
        return;
    case CloseWay::CloseRequest:
        dialog->close();
        return;
    case CloseWay::CloseBox:
    case CloseWay::AltF4:
        // xdotool's key goes to whichever window has the X focus, and the close box exists only
        // once the frame does.
        QTRY_VERIFY(dialog->isActiveWindow());
        QTRY_VERIFY(dialog->windowHandle()->frameMargins().top() > 0);
        if (way == CloseWay::AltF4) {
            QVERIFY(xdotool::RunBlocking({"key", "--clearmodifiers", "alt+F4"}));
        } else {
            // openbox's title bar ends in the close button (layout NLIMC).
            QVERIFY(xdotool::ClickCloseBox(dialog));
        }
        return;
    }
}

void CheckClosed(TForm* dialog, bool rescued, int result, int expected, int boxes) {
    // Comes first because a rescue may end the dialog with mrCancel, the very result the window
    // manager's rows expect; the comparison below could then pass for a dialog that never closed.
    QVERIFY2(!rescued, "the dialog did not close");
    QCOMPARE(result, expected);
    QCOMPARE(boxes, 0);
    QVERIFY(!dialog->isVisible());
    QVERIFY(!dialog->Modal());
    QVERIFY(Form1->isEnabled());
}

} // namespace dialogsteps
