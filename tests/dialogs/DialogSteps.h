#pragma once

#include <QMetaType>
#include <QSize>
#include <QString>

class QPushButton;
class TForm;

// Steps the dialog tests share. They run inside the dialog's own loop (WhenShown) and report
// through Qt Test: after one of them the caller checks QTest::currentTestFailed().
namespace dialogsteps {

// What the window manager is told of the dialog: titled `title`, `size` and neither smaller
// nor larger, a dialog whose title bar has a close box and no other button.
void CheckFixedSize(TForm* dialog, const QString& title, QSize size);
// On X, once the window manager has framed it: centred on the screen by its outer size, as at
// its first showing.
void CheckCentredOnX(TForm* dialog);

// The ways a user closes a dialog, the rows of everyWayToClose in each dialog's test.
enum class CloseWay { Click, Enter, Space, EscapeThenClick, CloseBox, AltF4, CloseRequest };

// The rows: columns "way" (CloseWay) and "result", the modal result each way gives: the
// button's `buttonResult` where the button closes it, mrCancel where the window manager does.
// `button` is its caption, for the rows' names.
void AddCloseRows(const QString& button, int buttonResult);
// Whether the way needs the rig's X server and window manager.
bool ThroughWindowManager(CloseWay way);
// Closes the open dialog from inside its loop the way the row says: the click and the keys go
// to `button`. Esc first shows that it closes nothing. The window manager's ways return before
// its request comes back through the dialog's loop.
void CloseBy(TForm* dialog, QPushButton* button, CloseWay way);
// After the dialog's loop has ended: the steps closed it (the test's rescue did not have to),
// with the modal result `expected`, no error box came up, and the player window is usable.
void CheckClosed(TForm* dialog, bool rescued, int result, int expected, int boxes);

} // namespace dialogsteps

Q_DECLARE_METATYPE(dialogsteps::CloseWay)
