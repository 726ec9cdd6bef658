/*
 * Drives a TSpeedButton in a shown window with simulated mouse and keys. Its look is judged from
 * screen grabs, whose pixels are compared with the parent's colour and the button's palette; its
 * behaviour from the click count and sender that OnClick records. Painting arrives through the
 * event loop, so checks that wait for a new look poll with QTRY_VERIFY. init() must have exposed
 * the window and parked the pointer before any of this holds.
 */
#include "ErrorBoxWatcher.h"
#include "TestMain.h"
#include "framework/Exception.h"
#include "framework/TFont.h"
#include "framework/TSpeedButton.h"

#include <QAccessible>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QWidget>
#include <QWindow>

namespace {

// Differs from the yellow and red used for captions, so the background never adds to a colour
// count.
const QRgb ParentColor = qRgb(0x20, 0x40, 0x80);
// In the parent's coordinates, and also used to index pixels of the grabbed image; the two agree
// at a device pixel ratio of 1.
const QRect Bounds(10, 10, 50, 20);

// What the window shows on the screen, as last flushed by a real repaint.
QImage OnScreen(QWidget* window) {
    // RGB32 makes pixel() return opaque values, which compare equal to those built with qRgb().
    return window->screen()
        ->grabWindow(window->winId())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

// Counts exact matches, so pixels where smoothed text blends into the background do not count.
// right() and bottom() belong to the rectangle, hence <=, and the rectangle must lie inside the
// image.
int CountColor(const QImage& image, const QRect& rect, QRgb color) {
    int count = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        for (int x = rect.left(); x <= rect.right(); ++x)
            count += image.pixel(x, y) == color;
    }
    return count;
}

// Every pixel of the 1-pixel ring of `rect`, top-left half and bottom-right half.
bool RingIs(const QImage& image, const QRect& rect, QRgb topLeft, QRgb bottomRight) {
    // Each step checks one pixel of the top row and, shifted by one, one of the bottom row. For
    // Bounds that is x 10 to 58 above and 11 to 59 below, so the top-right and bottom-left
    // corners, where the two colours meet, are left out.
    for (int x = rect.left(); x < rect.right(); ++x) {
        if (image.pixel(x, rect.top()) != topLeft ||
            image.pixel(x + 1, rect.bottom()) != bottomRight)
            return false;
    }
    for (int y = rect.top(); y < rect.bottom(); ++y) {
        if (image.pixel(rect.left(), y) != topLeft ||
            image.pixel(rect.right(), y + 1) != bottomRight)
            return false;
    }
    return true;
}

} // namespace

class TestSpeedButton : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void paintsOnlyCaption();
    void frameFollowsMouse();
    void clickRunsOnClick();
    void dragOutCancelsClick();
    void exceptionGoesToErrorBox();
    void captionColour();
    void neverTakesFocus();
    void noShortcut();
    void accessibleName();

private:
    std::unique_ptr<QWidget> parent_;
    // A child of parent_, deleted along with it in cleanup().
    TSpeedButton* button_ = nullptr;
    int clicks_ = 0;
    TObject* sender_ = nullptr;
};

void TestSpeedButton::init() {
    parent_ = std::make_unique<QWidget>();
    QPalette palette = parent_->palette();
    palette.setColor(QPalette::Window, QColor(ParentColor));
    parent_->setPalette(palette);
    parent_->setAutoFillBackground(true);
    parent_->resize(100, 60);
    button_ = new TSpeedButton(parent_.get());
    button_->SetBounds(Bounds.x(), Bounds.y(), Bounds.width(), Bounds.height());
    button_->SetCaption(QStringLiteral("Play"));
    button_->Font()->SetStyle(fsBold);
    button_->Font()->SetColor(clYellow);
    // The test object outlives each test, so counts from the previous one must go.
    clicks_ = 0;
    sender_ = nullptr;
    button_->OnClick = [this](TObject* sender) {
        ++clicks_;
        sender_ = sender;
    };
    parent_->show();
    // Until the window is exposed there is nothing on the screen to grab.
    QVERIFY(QTest::qWaitForWindowExposed(parent_.get()));
    // Park the pointer outside the button.
    QTest::mouseMove(parent_.get(), QPoint(90, 55));
}

void TestSpeedButton::cleanup() {
    parent_.reset();
}

void TestSpeedButton::paintsOnlyCaption() {
    QVERIFY(button_->Flat());
    QTRY_VERIFY(CountColor(OnScreen(parent_.get()), Bounds, qRgb(255, 255, 0)) > 0);
    // Taken once the caption is known to be painted, and used for all the checks below so that
    // they judge the same frame.
    const QImage shot = OnScreen(parent_.get());
    // No face and no frame: the ring and the corners keep the parent's colour.
    QVERIFY(RingIs(shot, Bounds, ParentColor, ParentColor));
    QCOMPARE(shot.pixel(Bounds.left() + 2, Bounds.top() + 2), ParentColor);
    // Nothing but the caption's colour and its blend with the parent appears.
    const QRgb light = button_->palette().color(QPalette::Light).rgb();
    const QRgb dark = button_->palette().color(QPalette::Dark).rgb();
    QCOMPARE(CountColor(shot, Bounds, light), 0);
    QCOMPARE(CountColor(shot, Bounds, dark), 0);
}

void TestSpeedButton::frameFollowsMouse() {
    const QRgb light = button_->palette().color(QPalette::Light).rgb();
    const QRgb dark = button_->palette().color(QPalette::Dark).rgb();
    // If the style's two colours were equal, the raised and pressed frames could not be told
    // apart.
    QVERIFY(light != dark);
    const QPoint middle(Bounds.width() / 2, Bounds.height() / 2);

    // The frame is followed through its states: raised under the pointer (light top-left, dark
    // bottom-right), sunken while pressed (the two swapped), raised again after the release, and
    // gone once the pointer leaves.
    QTest::mouseMove(button_, middle);
    QTRY_VERIFY(RingIs(OnScreen(parent_.get()), Bounds, light, dark));

    QTest::mousePress(button_, Qt::LeftButton, {}, middle);
    QTRY_VERIFY(RingIs(OnScreen(parent_.get()), Bounds, dark, light));
    // Pressing alone must not count as a click; the count rises with the release below.
    QCOMPARE(clicks_, 0);

    QTest::mouseRelease(button_, Qt::LeftButton, {}, middle);
    QTRY_VERIFY(RingIs(OnScreen(parent_.get()), Bounds, light, dark));
    QCOMPARE(clicks_, 1);

    QTest::mouseMove(parent_.get(), QPoint(90, 55));
    QTRY_VERIFY(RingIs(OnScreen(parent_.get()), Bounds, ParentColor, ParentColor));
}

void TestSpeedButton::clickRunsOnClick() {
    QTest::mouseClick(button_, Qt::LeftButton, {}, QPoint(5, 5));
    QCOMPARE(clicks_, 1);
    QCOMPARE(sender_, button_);
    // The right button must leave the count at 1.
    QTest::mouseClick(button_, Qt::RightButton, {}, QPoint(5, 5));
    QCOMPARE(clicks_, 1);
}

void TestSpeedButton::dragOutCancelsClick() {
    QTest::mousePress(button_, Qt::LeftButton, {}, QPoint(5, 5));
    // In the button's coordinates, where the button covers 50 x 20, so (80, 40) lies outside and
    // the release there must not count.
    QTest::mouseMove(button_, QPoint(80, 40));
    QTest::mouseRelease(button_, Qt::LeftButton, {}, QPoint(80, 40));
    QCOMPARE(clicks_, 0);
}

void TestSpeedButton::exceptionGoesToErrorBox() {
    button_->OnClick = [](TObject*) {
        throw Exception(QStringLiteral("ﾃﾞﾊﾞｲｽ"));
    };
    ErrorBoxWatcher watcher;
    // Records whether the exception left the event handling; it is checked after the catch, where
    // the error box can be compared as well.
    bool escaped = false;
    try {
        QTest::mouseClick(button_, Qt::LeftButton, {}, QPoint(5, 5));
    } catch (...) {
        escaped = true;
    }
    QVERIFY(!escaped);
    QCOMPARE(watcher.Texts(), QStringList{TApplication::WithFullStop(QStringLiteral("ﾃﾞﾊﾞｲｽ"))});
    QCOMPARE(watcher.Titles(), QStringList{QStringLiteral("Ｑ丸")});
}

void TestSpeedButton::captionColour() {
    QTRY_VERIFY(CountColor(OnScreen(parent_.get()), Bounds, qRgb(255, 255, 0)) > 0);
    // Means something only because the line above has waited for the caption: an unpainted button
    // would have no red either.
    QCOMPARE(CountColor(OnScreen(parent_.get()), Bounds, qRgb(255, 0, 0)), 0);
    button_->Font()->SetColor(clRed);
    QCOMPARE(button_->Font()->Color(), clRed);
    // The change reaches the screen by itself, through a repaint of the button.
    QTRY_VERIFY(CountColor(OnScreen(parent_.get()), Bounds, qRgb(255, 0, 0)) > 0);
    // Red is already on the screen here, so any yellow left would be a remnant of the old caption.
    QCOMPARE(CountColor(OnScreen(parent_.get()), Bounds, qRgb(255, 255, 0)), 0);
}

void TestSpeedButton::neverTakesFocus() {
    QCOMPARE(button_->focusPolicy(), Qt::NoFocus);
    auto* edit = new QLineEdit(parent_.get());
    // Placed from y 35 down, clear of the button, which ends at y 29.
    edit->setGeometry(10, 35, 50, 20);
    edit->show();
    parent_->activateWindow();
    // A widget reports hasFocus() only in the active window, so the test waits for activation
    // before it sets the focus.
    QVERIFY(QTest::qWaitForWindowActive(parent_.get()));
    edit->setFocus();
    QTRY_VERIFY(edit->hasFocus());
    QTest::mouseClick(button_, Qt::LeftButton, {}, QPoint(5, 5));
    QCOMPARE(clicks_, 1);
    QVERIFY(edit->hasFocus());
    // Tab moves the focus along the chain of widgets that accept it, and the button must not be a
    // stop on the way.
    QTest::keyClick(parent_.get(), Qt::Key_Tab);
    QVERIFY(!button_->hasFocus());
}

void TestSpeedButton::noShortcut() {
    parent_->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(parent_.get()));
    button_->SetCaption(QStringLiteral("&Play"));
    // A plain push button with a mnemonic answers its Alt key, so the keys do arrive.
    auto* control = new QPushButton(QStringLiteral("&Open"), parent_.get());
    control->setGeometry(60, 35, 30, 20);
    control->show();
    int controlClicks = 0;
    connect(control, &QPushButton::clicked, this, [&controlClicks] { ++controlClicks; });
    // Keys go through the window, where shortcuts are matched. A shortcut clicks a button
    // after a short animation, so the control's click, coming last, waits for ours.
    QWindow* window = parent_->windowHandle();
    QTest::keyClick(window, Qt::Key_P, Qt::AltModifier);
    // Space and Return would click a button that held the focus or acted as a default button; this
    // one must ignore both.
    QTest::keyClick(window, Qt::Key_Space);
    QTest::keyClick(window, Qt::Key_Return);
    QTest::keyClick(window, Qt::Key_O, Qt::AltModifier);
    QTRY_COMPARE(controlClicks, 1);
    QCOMPARE(clicks_, 0);
}

void TestSpeedButton::accessibleName() {
    // The same interface is asked again after the caption changes, so the name must be read afresh
    // and not kept from the first query.
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(button_);
    QVERIFY(accessible);
    QCOMPARE(accessible->text(QAccessible::Name), QStringLiteral("Play"));
    button_->SetCaption(QStringLiteral("Stop"));
    QCOMPARE(button_->Caption(), QStringLiteral("Stop"));
    QCOMPARE(accessible->text(QAccessible::Name), QStringLiteral("Stop"));
}

QMARU_TEST_MAIN(TestSpeedButton)
#include "tst_speedbutton.moc"
