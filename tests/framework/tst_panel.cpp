/*
 * Checks the edges TPanel draws by grabbing its parent and sampling pixels on the one-pixel rings
 * where the outer and inner bevels belong. The light and dark shades are read from the panel's
 * palette instead of being fixed here. A second test covers the focus policy and the accessible
 * name.
 */
#include "TestMain.h"
#include "framework/TPanel.h"

#include <QPalette>
#include <QWidget>

namespace {

const QRgb ParentColor = qRgb(0xC0, 0xC0, 0xC0);

} // namespace

class TestPanel : public QObject {
    Q_OBJECT
private slots:
    void bevels_data();
    void bevels();
    void notATabStop();
};

void TestPanel::bevels_data() {
    QTest::addColumn<int>("outer");
    QTest::addColumn<int>("inner");
    QTest::newRow("lowered outer, raised inner") << int(bvLowered) << int(bvRaised);
    QTest::newRow("raised outer only") << int(bvRaised) << int(bvNone);
    QTest::newRow("lowered outer only") << int(bvLowered) << int(bvNone);
    QTest::newRow("no bevel") << int(bvNone) << int(bvNone);
}

void TestPanel::bevels() {
    QFETCH(int, outer);
    QFETCH(int, inner);
    QWidget parent;
    QPalette palette = parent.palette();
    palette.setColor(QPalette::Window, QColor(ParentColor));
    parent.setPalette(palette);
    parent.setAutoFillBackground(true);
    parent.resize(242, 119);
    auto* panel = new TPanel(&parent);
    panel->SetBounds(8, 8, 225, 73);
    panel->SetBevelOuter(TPanelBevel(outer));
    panel->SetBevelInner(TPanelBevel(inner));
    QCOMPARE(panel->BevelWidth(), 1);
    QVERIFY(panel->Caption().isEmpty());
    const QRgb light = panel->palette().color(QPalette::Light).rgb();
    const QRgb dark = panel->palette().color(QPalette::Dark).rgb();
    // The three colours must differ, or the samples could not tell a raised edge from a lowered
    // one or from none.
    QVERIFY(light != dark && light != ParentColor && dark != ParentColor);

    const QImage shot = parent.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QRect box = panel->geometry();
    auto ring = [&](int inset, int bevel) {
        // Inset 1 shrinks the box from 8 to 232 across to 9 to 231, one pixel on each side.
        const QRect r = box.adjusted(inset, inset, -inset, -inset);
        const QRgb topLeft = bevel == bvRaised ? light : bevel == bvLowered ? dark : ParentColor;
        const QRgb bottomRight = bevel == bvRaised    ? dark
                                 : bevel == bvLowered ? light
                                                      : ParentColor;
        // Samples lie five pixels from the corners, where the light and dark edges meet.
        QCOMPARE(shot.pixel(r.left() + 5, r.top()), topLeft);
        QCOMPARE(shot.pixel(r.left(), r.top() + 5), topLeft);
        QCOMPARE(shot.pixel(r.right() - 5, r.bottom()), bottomRight);
        QCOMPARE(shot.pixel(r.right(), r.bottom() - 5), bottomRight);
    };
    ring(0, outer);
    // The inner bevel moves in by one pixel only if an outer one takes the outermost ring.
    const int innerInset = outer == bvNone ? 0 : 1;
    if (inner != bvNone)
        ring(innerInset, inner);
    // Inside the edges and around the panel: the parent's colour.
    QCOMPARE(shot.pixel(box.center()), ParentColor);
    // Two bevels use insets 0 and 1, so inset 3 is already plain surface.
    QCOMPARE(shot.pixel(box.left() + 3, box.top() + 3), ParentColor);
    QCOMPARE(shot.pixel(box.left() - 1, box.top() - 1), ParentColor);
}

void TestPanel::notATabStop() {
    QWidget parent;
    auto* panel = new TPanel(&parent);
    QCOMPARE(panel->focusPolicy(), Qt::NoFocus);
    panel->SetCaption(QStringLiteral("x"));
    QCOMPARE(panel->accessibleName(), QStringLiteral("x"));
}

QMARU_TEST_MAIN(TestPanel)
#include "tst_panel.moc"
