/*
 * Checks TLabel's repainting, alignment, automatic size, wrapping, colours and accessible name.
 * init puts a label with black text on a parent of a known colour, and cleanup deletes the parent,
 * which takes the label with it. Tests of appearance grab a widget into an image and look for
 * pixels that differ from that colour; tests of size compare the geometry with the metrics of the
 * label's own font, so they don't depend on which font is installed.
 */
#include "TestMain.h"
#include "framework/TFont.h"
#include "framework/TImage.h"
#include "framework/TLabel.h"
#include "framework/TPicture.h"

#include <QAccessible>
#include <QFontMetrics>
#include <QPalette>
#include <QWidget>

namespace {

const QRgb ParentColor = qRgb(0xD0, 0xD0, 0xC0);

// Counts the paint events that reach a widget. It must live in the same thread as the widget, and
// Qt drops the filter when the counter is destroyed, so a local one is enough.
class PaintCounter : public QObject {
public:
    explicit PaintCounter(QWidget* widget) { widget->installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            ++count;
        // Returning false lets the event go on to the widget; true would stop it from being
        // painted at all.
        return false;
    }
};

// The box around the pixels that differ from the parent's colour.
QRect InkBox(const QImage& image) {
    // A null rectangle united with a pixel gives just that pixel, so the box starts at the first
    // ink found. Ink at 3,2 and 7,5 gives left 3, top 2, right 7, bottom 5; an image without ink
    // gives an empty box.
    QRect box;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixel(x, y) != ParentColor)
                box |= QRect(x, y, 1, 1);
        }
    }
    return box;
}

} // namespace

class TestLabel : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void sameCaptionNoRepaint();
    void alignment_data();
    void alignment();
    void autoSize();
    void autoSizeRightJustified();
    void wordWrap();
    void transparent();
    void fontColour();
    void accessibleName();

private:
    std::unique_ptr<QWidget> parent_;
    TLabel* label_ = nullptr;
};

void TestLabel::init() {
    parent_ = std::make_unique<QWidget>();
    QPalette palette = parent_->palette();
    palette.setColor(QPalette::Window, QColor(ParentColor));
    parent_->setPalette(palette);
    parent_->setAutoFillBackground(true);
    parent_->resize(240, 120);
    label_ = new TLabel(parent_.get());
    label_->SetBounds(8, 8, 10, 10);
    label_->Font()->SetColor(clBlack);
}

void TestLabel::cleanup() {
    // label_ is left pointing at the deleted label until the next init.
    parent_.reset();
}

void TestLabel::sameCaptionNoRepaint() {
    label_->SetCaption(QStringLiteral("Track 0  Time 00:00"));
    // A widget beside the label, repainted on demand: Qt paints every widget of a window that
    // waits for it in one go, so once the witness has been painted, so has the label.
    auto* witness = new QWidget(parent_.get());
    witness->setGeometry(200, 100, 10, 10);
    // Both counters are installed before the window is shown so that the first paint is counted.
    PaintCounter paints(label_);
    PaintCounter witnessed(witness);
    parent_->show();
    QVERIFY(QTest::qWaitForWindowExposed(parent_.get()));
    QTRY_VERIFY(paints.count > 0);
    // Requests a repaint of the witness and waits up to five seconds for it; the result is false
    // if none came.
    const auto paintPassed = [&] {
        const int before = witnessed.count;
        witness->update();
        return QTest::qWaitFor([&] { return witnessed.count > before; }, 5000);
    };
    // Lets repaints still pending from showing the window finish, so that `settled` is a steady
    // baseline.
    QVERIFY(paintPassed());
    const int settled = paints.count;

    label_->SetCaption(QStringLiteral("Track 0  Time 00:00"));
    QVERIFY(paintPassed());
    QCOMPARE(paints.count, settled);

    // The counter does see a repaint when the text changes.
    label_->SetCaption(QStringLiteral("Track 1  Time 00:01"));
    QTRY_VERIFY(paints.count > settled);
}

void TestLabel::alignment_data() {
    QTest::addColumn<int>("alignment");
    QTest::newRow("left") << int(taLeftJustify);
    QTest::newRow("centre") << int(taCenter);
    QTest::newRow("right") << int(taRightJustify);
}

void TestLabel::alignment() {
    QFETCH(int, alignment);
    // With automatic size on, the label would take the size of its text and leave no room in which
    // to align it.
    label_->SetAutoSize(false);
    label_->SetBounds(0, 0, 200, 60);
    label_->SetAlignment(TAlignment(alignment));
    label_->SetCaption(QStringLiteral("Ｑ丸"));
    QCOMPARE(label_->geometry(), QRect(0, 0, 200, 60));
    const QImage shot = label_->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QRect ink = InkBox(shot);
    QVERIFY(!ink.isEmpty());
    // Text at the top.
    QVERIFY2(ink.top() < 6 && ink.bottom() < 20, qPrintable(QString::number(ink.bottom())));
    const int leftGap = ink.left();
    // The last column of a label 200 wide is 199, so ink ending at column 197 leaves a gap of 2.
    const int rightGap = 199 - ink.right();
    switch (alignment) {
    case taLeftJustify:
        QVERIFY(leftGap < 4 && rightGap > 100);
        break;
    case taRightJustify:
        QVERIFY(rightGap < 4 && leftGap > 100);
        break;
    case taCenter:
        QVERIFY(qAbs(leftGap - rightGap) < 4 && leftGap > 50);
        break;
    }
}

void TestLabel::autoSize() {
    QVERIFY(label_->AutoSize());
    label_->SetCaption(QStringLiteral("Version 1.0"));
    const QFontMetrics metrics(label_->Font()->ToQFont());
    QCOMPARE(label_->pos(), QPoint(8, 8));
    QCOMPARE(label_->height(), metrics.height());
    QVERIFY(qAbs(label_->width() - metrics.horizontalAdvance(QStringLiteral("Version 1.0"))) <= 2);
    const int width = label_->width();
    label_->SetCaption(QStringLiteral("Version 1.0 and more"));
    QVERIFY(label_->width() > width);
    // The caption is untouched here: changing the font alone has to resize the label.
    label_->Font()->SetHeight(-20);
    QCOMPARE(label_->height(), QFontMetrics(label_->Font()->ToQFont()).height());

    label_->SetAutoSize(false);
    label_->SetBounds(8, 8, 30, 13);
    label_->SetCaption(QStringLiteral("a much longer text than before"));
    QCOMPARE(label_->geometry(), QRect(8, 8, 30, 13));
}

void TestLabel::autoSizeRightJustified() {
    label_->SetAlignment(taRightJustify);
    label_->SetCaption(QStringLiteral("x"));
    // The right edge is the fixed one in this mode, so a longer text must push the left edge
    // outwards, past its starting point of 8.
    const int right = label_->geometry().right();
    label_->SetCaption(QStringLiteral("a longer text"));
    QCOMPARE(label_->geometry().right(), right);
    QVERIFY(label_->x() < 8);
}

void TestLabel::wordWrap() {
    label_->SetWordWrap(true);
    label_->SetBounds(48, 8, 163, 13);
    label_->SetCaption(QStringLiteral("タスク常駐型ＣＤプレイヤー"));
    const int oneLine = label_->height();
    QCOMPARE(label_->width(), 163);
    // The same text twice with a space between gives the wrapping a place to break; the width must
    // hold while the height grows to about two lines.
    label_->SetCaption(QStringLiteral("タスク常駐型ＣＤプレイヤー タスク常駐型ＣＤプレイヤー"));
    QCOMPARE(label_->width(), 163);
    QVERIFY(label_->height() >= 2 * oneLine - 2);
}

void TestLabel::transparent() {
    auto* image = new TImage(parent_.get());
    image->SetBounds(0, 0, 240, 120);
    QPixmap red(240, 120);
    red.fill(QColor(255, 0, 0));
    image->Picture()->Assign(red);
    // The image is created after the label and would lie on top of it, so it is moved to the back.
    image->lower();
    label_->SetAutoSize(false);
    label_->SetBounds(10, 10, 100, 30);
    label_->SetCaption(QStringLiteral("x"));
    parent_->show();
    QVERIFY(QTest::qWaitForWindowExposed(parent_.get()));

    // Opaque: the label fills with its parent's colour over the picture.
    QImage shot = parent_->grab().toImage().convertToFormat(QImage::Format_RGB32);
    // The label covers 10 to 109 across and 10 to 39 down, so this point is inside it but far from
    // the single letter at its left.
    QCOMPARE(shot.pixel(100, 35), ParentColor);
    label_->SetTransparent(true);
    shot = parent_->grab().toImage().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(shot.pixel(100, 35), qRgb(255, 0, 0));
}

void TestLabel::fontColour() {
    // Solid blocks contain pixels in the pure text colour, while thin strokes might have only
    // smoothed, mixed ones.
    label_->SetCaption(QStringLiteral("■■■"));
    label_->Font()->SetColor(clRed);
    const QImage shot = label_->grab().toImage().convertToFormat(QImage::Format_RGB32);
    bool red = false;
    for (int y = 0; y < shot.height() && !red; ++y) {
        for (int x = 0; x < shot.width() && !red; ++x)
            red = shot.pixel(x, y) == qRgb(255, 0, 0);
    }
    QVERIFY(red);
}

void TestLabel::accessibleName() {
    label_->SetCaption(QStringLiteral("No CD"));
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(label_);
    QVERIFY(accessible);
    QCOMPARE(accessible->text(QAccessible::Name), QStringLiteral("No CD"));
    label_->SetCaption(QStringLiteral("Track 2  Time 01:05"));
    QCOMPARE(accessible->text(QAccessible::Name), QStringLiteral("Track 2  Time 01:05"));
}

QMARU_TEST_MAIN(TestLabel)
#include "tst_label.moc"
