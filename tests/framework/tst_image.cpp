/*
 * Checks where and how TImage paints its picture by grabbing the parent widget and reading pixels.
 * The parent is filled with one known colour, so a place the image leaves alone shows up as that
 * colour. The pictures come from the expected images of the bitmap makers or are drawn in the
 * test, and are assigned as pixmaps or an icon, so no file decoding is involved. The automatic
 * size test compares geometry instead of pixels.
 */
#include "BitmapWriter.h"
#include "TestMain.h"
#include "framework/TImage.h"
#include "framework/TPicture.h"

#include <QPalette>
#include <QWidget>

namespace {

// qRgb sets alpha to 255, which is also what pixel() reports for an RGB32 image, so the two
// compare directly.
const QRgb ParentColor = qRgb(0x30, 0x60, 0x90);

// A shown parent in a colour no picture of these tests uses.
std::unique_ptr<QWidget> MakeParent(int width, int height) {
    auto parent = std::make_unique<QWidget>();
    QPalette palette = parent->palette();
    palette.setColor(QPalette::Window, QColor(ParentColor));
    parent->setPalette(palette);
    parent->setAutoFillBackground(true);
    parent->resize(width, height);
    return parent;
}

// Converting to one format matters for whole-image comparison too: QImage treats images of
// different formats as unequal.
QImage Grab(QWidget* widget) {
    return widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

} // namespace

class TestImage : public QObject {
    Q_OBJECT
private slots:
    void bitmapUnscaledAndClipped_data();
    void bitmapUnscaledAndClipped();
    void emptyDrawsNothing();
    void stretch();
    void center();
    void transparent();
    void autoSize();
    void iconAtOwnSize();
};

// The image control measures 230 by 110, so the rows cover a picture that exceeds it both ways, in
// neither, in width only, and one that fits exactly.
void TestImage::bitmapUnscaledAndClipped_data() {
    QTest::addColumn<QSize>("pictureSize");
    QTest::newRow("larger: cut at right and bottom") << QSize(300, 150);
    QTest::newRow("smaller: parent colour around") << QSize(100, 50);
    QTest::newRow("wider, lower") << QSize(260, 40);
    QTest::newRow("same size") << QSize(230, 110);
}

void TestImage::bitmapUnscaledAndClipped() {
    QFETCH(QSize, pictureSize);
    // The parent is 20 pixels larger than the control in both directions, so a picture painted
    // past the control's edge would be seen.
    auto parent = MakeParent(250, 130);
    auto* image = new TImage(parent.get());
    image->SetBounds(0, 0, 230, 110);
    const TestBitmap bitmap = MakeBitmap(pictureSize.width(), pictureSize.height(), 24);
    image->Picture()->Assign(QPixmap::fromImage(bitmap.expected));
    parent->show();
    QVERIFY(QTest::qWaitForWindowExposed(parent.get()));

    const QImage shot = Grab(parent.get());
    for (int y = 0; y < shot.height(); ++y) {
        for (int x = 0; x < shot.width(); ++x) {
            // For a 100 by 50 picture, pixel 99,49 belongs to the picture and 100,49 to the
            // parent. The test also keeps the lookup in `expected` within its bounds.
            const bool inPicture =
                x < qMin(230, pictureSize.width()) && y < qMin(110, pictureSize.height());
            const QRgb want = inPicture ? bitmap.expected.pixel(x, y) : ParentColor;
            if (shot.pixel(x, y) != want)
                QFAIL(qPrintable(QStringLiteral("pixel %1,%2 is %3, not %4")
                                     .arg(x)
                                     .arg(y)
                                     .arg(shot.pixel(x, y), 0, 16)
                                     .arg(want, 0, 16)));
        }
    }
}

void TestImage::emptyDrawsNothing() {
    auto parent = MakeParent(60, 40);
    auto* image = new TImage(parent.get());
    image->SetBounds(5, 5, 50, 30);
    // Stretching is on so that the empty picture, which has no size to scale from, is tried on
    // that path as well.
    image->SetStretch(true);
    const QImage shot = Grab(parent.get());
    QImage plain(shot.size(), QImage::Format_RGB32);
    plain.fill(ParentColor);
    QCOMPARE(shot, plain);
}

void TestImage::stretch() {
    auto parent = MakeParent(40, 20);
    auto* image = new TImage(parent.get());
    image->SetBounds(0, 0, 40, 20);
    // Scaled to 40 by 20, each source pixel covers 20 columns: red 0 to 19, green 20 to 39. The
    // samples at 17 and 23 keep clear of the seam, where smooth scaling could blend the colours.
    QImage twoPixels(2, 1, QImage::Format_RGB32);
    twoPixels.setPixel(0, 0, qRgb(255, 0, 0));
    twoPixels.setPixel(1, 0, qRgb(0, 255, 0));
    image->Picture()->Assign(QPixmap::fromImage(twoPixels));
    image->SetStretch(true);
    const QImage shot = Grab(parent.get());
    QCOMPARE(shot.pixel(2, 2), qRgb(255, 0, 0));
    QCOMPARE(shot.pixel(17, 18), qRgb(255, 0, 0));
    QCOMPARE(shot.pixel(23, 1), qRgb(0, 255, 0));
    QCOMPARE(shot.pixel(39, 19), qRgb(0, 255, 0));
}

void TestImage::center() {
    auto parent = MakeParent(30, 30);
    auto* image = new TImage(parent.get());
    image->SetBounds(0, 0, 30, 30);
    const TestBitmap bitmap = MakeSolidBitmap(10, 10, qRgb(250, 250, 0));
    image->Picture()->Assign(QPixmap::fromImage(bitmap.expected));
    image->SetCenter(true);
    const QImage shot = Grab(parent.get());
    // The margin is (30 - 10) / 2 = 10, so the picture covers 10 to 19 and the pixels at 9 and 20
    // are the first ones outside.
    QCOMPARE(shot.pixel(9, 9), ParentColor);
    QCOMPARE(shot.pixel(10, 10), qRgb(250, 250, 0));
    QCOMPARE(shot.pixel(19, 19), qRgb(250, 250, 0));
    QCOMPARE(shot.pixel(20, 20), ParentColor);
}

void TestImage::transparent() {
    auto parent = MakeParent(4, 2);
    auto* image = new TImage(parent.get());
    image->SetBounds(0, 0, 4, 2);
    QImage picture(4, 2, QImage::Format_RGB32);
    picture.fill(qRgb(0, 0, 255));
    picture.setPixel(1, 0, qRgb(255, 0, 0));
    image->Picture()->Assign(QPixmap::fromImage(picture));
    // Shows that blue is painted while transparency is off; otherwise the parent colour found
    // later would prove nothing.
    QCOMPARE(Grab(parent.get()).pixel(0, 0), qRgb(0, 0, 255));

    // The bottom-left pixel's colour is the see-through one.
    image->SetTransparent(true);
    const QImage shot = Grab(parent.get());
    QCOMPARE(shot.pixel(0, 0), ParentColor);
    QCOMPARE(shot.pixel(3, 1), ParentColor);
    QCOMPARE(shot.pixel(1, 0), qRgb(255, 0, 0));
}

void TestImage::autoSize() {
    QWidget parent;
    auto* image = new TImage(&parent);
    image->SetBounds(3, 4, 100, 100);
    // The pixmap is never filled because only its size counts here.
    image->Picture()->Assign(QPixmap(20, 10));
    // Without automatic sizing, assigning a picture must leave the bounds alone. Once it is on,
    // both the switch itself and a later picture resize the control, with its top left corner kept
    // at 3,4.
    QCOMPARE(image->geometry(), QRect(3, 4, 100, 100));
    image->SetAutoSize(true);
    QCOMPARE(image->geometry(), QRect(3, 4, 20, 10));
    image->Picture()->Assign(QPixmap(7, 8));
    QCOMPARE(image->geometry(), QRect(3, 4, 7, 8));
}

void TestImage::iconAtOwnSize() {
    auto parent = MakeParent(60, 60);
    auto* image = new TImage(parent.get());
    // The control is one pixel larger than the icon each way: it covers 8 to 40, the unscaled icon
    // only 8 to 39.
    image->SetBounds(8, 8, 33, 33);
    image->SetStretch(true);
    QPixmap pixmap(32, 32);
    pixmap.fill(QColor(255, 0, 0));
    image->Picture()->Assign(QIcon(pixmap));
    const QImage shot = Grab(parent.get());
    QCOMPARE(shot.pixel(8, 8), qRgb(255, 0, 0));
    QCOMPARE(shot.pixel(39, 39), qRgb(255, 0, 0));
    // Stretched to 33 pixels it would cover the last row and column.
    QCOMPARE(shot.pixel(40, 40), ParentColor);
    QCOMPARE(shot.pixel(40, 8), ParentColor);
    QCOMPARE(shot.pixel(8, 40), ParentColor);
}

QMARU_TEST_MAIN(TestImage)
#include "tst_image.moc"
