/*
 * Checks a TTrackBar's range, position, keys, mouse, error handling and tooltip on a shown form.
 * init() narrows the bar to 1..1 and installs an OnChange that appends each reported position to
 * changes_. This separates moves by the user, which must be reported, from calls to the setters,
 * which must not. Tests that need movement widen the range first, and for mouse work Handle()
 * finds the thumb. The tooltip test replaces OnChange and takes its timing from RestWatch, which
 * listens to the application's events.
 */
#include "ErrorBoxWatcher.h"
#include "TestMain.h"
#include "framework/Exception.h"
#include "framework/Strings.h"
#include "framework/TTrackBar.h"

#include <QElapsedTimer>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QToolTip>
#include <QWidget>

namespace {

// When the mouse last moved over a widget, and how often and when last Qt asked it for its
// tooltip, in ms since the watch began. A move over a widget that does not track the mouse
// only passes the application's filters.
class RestWatch : public QObject {
public:
    explicit RestWatch(QWidget* widget)
        : widget_(widget) {
        // Started before the filter goes in, so elapsed() is valid for the very first event.
        clock_.start();
        qApp->installEventFilter(this);
    }
    ~RestWatch() override { qApp->removeEventFilter(this); }
    // -1 stands for "not seen yet", since 0 is a possible time.
    qint64 movedAt = -1;
    qint64 askedAt = -1;
    int asked = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Returns false here and below: the filter only watches, and the events must still reach
        // the widget for a tooltip to appear.
        if (watched != widget_)
            return false;
        if (event->type() == QEvent::MouseMove) {
            movedAt = clock_.elapsed();
        } else if (event->type() == QEvent::ToolTip) {
            askedAt = clock_.elapsed();
            ++asked;
        }
        return false;
    }

private:
    QObject* widget_;
    QElapsedTimer clock_;
};

} // namespace

class TestTrackBar : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void defaults();
    void setMax_data();
    void setMax();
    void setMinBelowMax();
    void setPosition_data();
    void setPosition();
    void keys_data();
    void keys();
    void channelClick_data();
    void channelClick();
    void drag();
    void exceptionGoesToErrorBox();
    void tooltip();

private:
    QRect Handle() const;

    std::unique_ptr<QWidget> form_;
    TTrackBar* bar_ = nullptr;
    // Positions as read inside OnChange, in the order they were reported.
    std::vector<int> changes_;
};

void TestTrackBar::init() {
    form_ = std::make_unique<QWidget>();
    form_->resize(398, 85);
    bar_ = new TTrackBar(form_.get());
    bar_->SetBounds(8, 8, 385, 45);
    // A new bar runs from 0 to 10, as defaults() shows; this leaves 1..1, where 1 is the only
    // possible position.
    bar_->SetMin(1);
    bar_->SetMax(1);
    bar_->SetPosition(1);
    bar_->SetLineSize(1);
    bar_->SetPageSize(1);
    bar_->SetFrequency(1);
    bar_->SetTickMarks(tmBottomRight);
    // Cleared before the recorder is installed, as the vector still holds the previous test's
    // values.
    changes_.clear();
    bar_->OnChange = [this](TObject* sender) {
        QCOMPARE(sender, bar_);
        // Reads the position during the call, so a report sent before the new position was in
        // place would record the old value.
        changes_.push_back(bar_->Position());
    };
    form_->show();
    QVERIFY(QTest::qWaitForWindowExposed(form_.get()));
}

void TestTrackBar::cleanup() {
    form_.reset();
}

// Fills a style option from the bar's current range, position and ticks, then asks the style where
// it would draw the thumb. The rectangle is in the bar's coordinates and does not follow later
// changes, so set the range and position before calling this.
QRect TestTrackBar::Handle() const {
    QStyleOptionSlider option;
    option.initFrom(bar_);
    option.orientation = Qt::Horizontal;
    option.minimum = bar_->Min();
    option.maximum = bar_->Max();
    option.sliderPosition = bar_->Position();
    option.sliderValue = bar_->Position();
    option.tickPosition = bar_->tickPosition();
    option.tickInterval = bar_->tickInterval();
    option.subControls = QStyle::SC_All;
    return bar_->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, bar_);
}

void TestTrackBar::defaults() {
    // A separate bar, because init() has already changed the values of bar_.
    TTrackBar fresh(nullptr);
    QCOMPARE(fresh.Min(), 0);
    QCOMPARE(fresh.Max(), 10);
    QCOMPARE(fresh.Position(), 0);
    QCOMPARE(fresh.orientation(), Qt::Horizontal);
    QCOMPARE(fresh.tickPosition(), QSlider::TicksBelow);
    QCOMPARE(fresh.SelStart(), 0);
    QCOMPARE(fresh.SelEnd(), 0);
    QVERIFY(fresh.Hint().isEmpty());
    QCOMPARE(changes_.size(), std::size_t(0));
}

void TestTrackBar::setMax_data() {
    QTest::addColumn<int>("max");
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("newMax");
    QTest::addColumn<bool>("refused");
    QTest::addColumn<int>("wantMax");
    QTest::addColumn<int>("wantPosition");
    QTest::newRow("grow") << 5 << 3 << 12 << false << 12 << 3;
    // A maximum below the position is accepted and pulls the position down with it: from 9 to 4
    // here.
    QTest::newRow("shrink below position") << 12 << 9 << 4 << false << 4 << 4;
    QTest::newRow("one track") << 12 << 9 << 1 << false << 1 << 1;
    // The minimum is 1, so 0 is refused, and both maximum and position stay as they were. The row
    // above shows that a maximum equal to the minimum is still allowed.
    QTest::newRow("below min: zero tracks") << 12 << 9 << 0 << true << 12 << 9;
    QTest::newRow("below min: negative") << 3 << 2 << -5 << true << 3 << 2;
    QTest::newRow("below min from 1..1") << 1 << 1 << 0 << true << 1 << 1;
}

void TestTrackBar::setMax() {
    QFETCH(int, max);
    QFETCH(int, position);
    QFETCH(int, newMax);
    QFETCH(bool, refused);
    QFETCH(int, wantMax);
    QFETCH(int, wantPosition);
    bar_->SetMax(max);
    bar_->SetPosition(position);
    QString message;
    try {
        bar_->SetMax(newMax);
    } catch (const EInvalidOperation& error) {
        message = error.Message();
    }
    // An empty message stands for "nothing was thrown", so this one comparison covers both the
    // accepted and the refused rows.
    QCOMPARE(!message.isEmpty(), refused);
    if (refused)
        QCOMPARE(message, Strings::PropertyOutOfRange(QStringLiteral("TTrackBar")));
    QCOMPARE(bar_->Min(), 1);
    QCOMPARE(bar_->Max(), wantMax);
    QCOMPARE(bar_->Position(), wantPosition);
    // Holds even for rows where the position was pulled down: a change caused by the range is not
    // reported.
    QVERIFY(changes_.empty());
}

void TestTrackBar::setMinBelowMax() {
    bar_->SetMax(5);
    // 6 lies above the maximum of 5, so the call throws and the minimum stays at 1.
    QVERIFY_THROWS_EXCEPTION(EInvalidOperation, bar_->SetMin(6));
    QCOMPARE(bar_->Min(), 1);
    bar_->SetPosition(2);
    // Raising the minimum to 3 lifts the position from 2 to 3, again without a report.
    bar_->SetMin(3);
    QCOMPARE(bar_->Position(), 3);
    QVERIFY(changes_.empty());
}

void TestTrackBar::setPosition_data() {
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("want");
    QTest::newRow("inside") << 7 << 7;
    QTest::newRow("track 0") << 0 << 1;
    QTest::newRow("above max") << 13 << 12;
    // Positions outside 1..12 are clamped, not refused as a bad maximum is. The extreme int values
    // would expose a clamp that adds or subtracts before it compares.
    QTest::newRow("far below") << std::numeric_limits<int>::min() << 1;
    QTest::newRow("far above") << std::numeric_limits<int>::max() << 12;
}

void TestTrackBar::setPosition() {
    QFETCH(int, position);
    QFETCH(int, want);
    bar_->SetMax(12);
    bar_->SetPosition(position);
    QCOMPARE(bar_->Position(), want);
    QVERIFY(changes_.empty());
}

void TestTrackBar::keys_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("lineSize");
    QTest::addColumn<int>("pageSize");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("want");
    QTest::newRow("Right") << int(Qt::Key_Right) << 1 << 1 << 5 << 6;
    // Down and PageDown raise the position while Up and PageUp lower it, the reverse of a plain
    // QSlider.
    QTest::newRow("Down") << int(Qt::Key_Down) << 1 << 1 << 5 << 6;
    QTest::newRow("Left") << int(Qt::Key_Left) << 1 << 1 << 5 << 4;
    QTest::newRow("Up") << int(Qt::Key_Up) << 1 << 1 << 5 << 4;
    QTest::newRow("Right by line size 3") << int(Qt::Key_Right) << 3 << 1 << 5 << 8;
    QTest::newRow("PageDown") << int(Qt::Key_PageDown) << 1 << 1 << 5 << 6;
    QTest::newRow("PageUp") << int(Qt::Key_PageUp) << 1 << 1 << 5 << 4;
    QTest::newRow("PageDown by page size 4") << int(Qt::Key_PageDown) << 1 << 4 << 5 << 9;
    // 5 - 4 lands exactly on the minimum, so no clamping is involved.
    QTest::newRow("PageUp by page size 4") << int(Qt::Key_PageUp) << 1 << 4 << 5 << 1;
    QTest::newRow("Home") << int(Qt::Key_Home) << 1 << 1 << 5 << 1;
    QTest::newRow("End") << int(Qt::Key_End) << 1 << 1 << 5 << 12;
}

void TestTrackBar::keys() {
    QFETCH(int, key);
    QFETCH(int, lineSize);
    QFETCH(int, pageSize);
    QFETCH(int, start);
    QFETCH(int, want);
    bar_->SetMax(12);
    // Not reported, being a setter call, so changes_ is still empty when the key arrives.
    bar_->SetPosition(start);
    bar_->SetLineSize(lineSize);
    bar_->SetPageSize(pageSize);
    bar_->setFocus();
    QTest::keyClick(bar_, Qt::Key(key));
    QCOMPARE(bar_->Position(), want);
    // One change, reported with the new position already in place.
    QCOMPARE(changes_, std::vector<int>{want});
}

void TestTrackBar::channelClick_data() {
    QTest::addColumn<bool>("rightOfThumb");
    QTest::addColumn<int>("pageSize");
    QTest::addColumn<int>("want");
    QTest::newRow("right, page 1") << true << 1 << 6;
    QTest::newRow("left, page 1") << false << 1 << 4;
    // A click moves by one page, 5 + 3 = 8, and does not jump to the pointer, which is near the
    // end of the bar.
    QTest::newRow("right, page 3") << true << 3 << 8;
    QTest::newRow("left, page 3") << false << 3 << 2;
}

void TestTrackBar::channelClick() {
    QFETCH(bool, rightOfThumb);
    QFETCH(int, pageSize);
    QFETCH(int, want);
    bar_->SetMax(12);
    bar_->SetPosition(5);
    bar_->SetPageSize(pageSize);
    // Taken after the range and position are set, as the thumb's place depends on both.
    const QRect handle = Handle();
    const QPoint at(rightOfThumb ? bar_->width() - 4 : 4, handle.center().y());
    // Guards the test itself: a click on the thumb would start a drag and not page.
    QVERIFY(!handle.contains(at));
    QTest::mouseClick(bar_, Qt::LeftButton, {}, at);
    QCOMPARE(bar_->Position(), want);
    QCOMPARE(changes_, std::vector<int>{want});
}

void TestTrackBar::drag() {
    bar_->SetMax(12);
    bar_->SetPosition(1);
    const QRect handle = Handle();
    QTest::mousePress(bar_, Qt::LeftButton, {}, handle.center());
    // Steps of 20 pixels over a bar 385 wide give the drag many stages. The last move ends at most
    // 20 pixels from the right edge, where the thumb must already have reached 12.
    for (int x = handle.center().x(); x < bar_->width(); x += 20)
        QTest::mouseMove(bar_, QPoint(x, handle.center().y()));
    // Reported during the drag, before the button comes up.
    QVERIFY(changes_.size() >= 3);
    QCOMPARE(changes_.back(), 12);
    // The pointer only moves right, so a smaller value after a larger one would mean the thumb had
    // jumped back.
    QVERIFY(std::is_sorted(changes_.begin(), changes_.end()));
    QTest::mouseRelease(bar_, Qt::LeftButton, {}, QPoint(bar_->width() - 1, handle.center().y()));
    QCOMPARE(bar_->Position(), 12);
}

void TestTrackBar::exceptionGoesToErrorBox() {
    bar_->SetMax(12);
    bar_->SetPosition(5);
    bar_->OnChange = [this](TObject*) {
        // The text carries the position, so the message "position 6" shows that the move from 5
        // was complete when the handler ran.
        throw Exception(QStringLiteral("position %1").arg(bar_->Position()));
    };
    ErrorBoxWatcher watcher;
    bar_->setFocus();
    QTest::keyClick(bar_, Qt::Key_Right);
    QCOMPARE(watcher.Texts(),
             QStringList{TApplication::WithFullStop(QStringLiteral("position 6"))});
    // The exception does not undo the move.
    QCOMPARE(bar_->Position(), 6);
}

void TestTrackBar::tooltip() {
    // Qt by default shows tooltips only in the active window, so the test waits for activation
    // first.
    form_->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form_.get()));
    bar_->SetShowHint(true);
    bar_->SetMax(12);
    QVERIFY(bar_->Hint().isEmpty());

    // An empty hint shows no box, however long the mouse rests: Qt asks for the tooltip once
    // the mouse has rested, and never again until it moves.
    RestWatch rest(bar_);
    // Two different points, so at least one of them is a real move wherever the pointer was
    // before.
    QTest::mouseMove(bar_, QPoint(30, 10));
    QTest::mouseMove(bar_, QPoint(31, 10));
    QTRY_VERIFY_WITH_TIMEOUT(rest.asked > 0, 3000);
    QVERIFY(!QToolTip::isVisible());

    // Takes the place of the recorder: from here on each change writes the position into the hint.
    // End moves the bar from 1 to 12, so the hint becomes "12".
    bar_->OnChange = [this](TObject*) {
        bar_->SetHint(QString::number(bar_->Position()));
    };
    bar_->setFocus();
    QTest::keyClick(bar_, Qt::Key_End);
    QCOMPARE(bar_->Hint(), QStringLiteral("12"));
    // The wait with the empty hint has already been counted, so the next request is measured
    // against this value.
    const int askedBefore = rest.asked;
    QTest::mouseMove(bar_, QPoint(40, 10));
    QTest::mouseMove(bar_, QPoint(41, 11));
    // Once the mouse has rested half a second: not at 0.4 s, and well before Qt's own 0.7 s,
    // from the last move the bar saw to Qt's asking for the tooltip.
    QTRY_VERIFY_WITH_TIMEOUT(QToolTip::isVisible(), 3000);
    // Two moves followed by one rest must lead to a single request.
    QCOMPARE(rest.asked, askedBefore + 1);
    // Both times were stamped as the events arrived. Measuring from the end of the wait above
    // would add its polling delay and blur the limits of 450 and 680 ms.
    const qint64 shownAfter = rest.askedAt - rest.movedAt;
    QVERIFY2(shownAfter >= 450 && shownAfter < 680, qPrintable(QString::number(shownAfter)));
    QCOMPARE(QToolTip::text(), QStringLiteral("12"));
    // It goes again by itself.
    QTRY_VERIFY_WITH_TIMEOUT(!QToolTip::isVisible(), 10000);
}

QMARU_TEST_MAIN(TestTrackBar)
#include "tst_trackbar.moc"
