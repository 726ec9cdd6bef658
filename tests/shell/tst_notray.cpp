// A desktop with no notification area at all: no tray host and no watcher. Hide would lose
// the window for good, so it minimises it instead; everything else works as usual.

#include "CompositorShot.h"
#include "DiscImage.h"
#include "ErrorBoxWatcher.h"
#include "PlayerStartUp.h"
#include "TestMain.h"
#include "ToneProbe.h"
#include "X11Query.h"
#include "Xdotool.h"
#include "forms/Unit1.h"
#include "framework/TLabel.h"
#include "framework/TMediaPlayer.h"
#include "framework/TSpeedButton.h"
#include "framework/TTimer.h"

#include <QSystemTrayIcon>
#include <QTemporaryDir>
#include <memory>

using testsupport::DiscImage;

class TestNoTray : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void playerWorksWithoutATray();
    void hideMinimisesAndTheWindowStaysReachable();

private:
    DiscImage disc_{QStringList{"0:08", "0:08", "0:08"}};
    QTemporaryDir folder_;
    std::unique_ptr<testsupport::ToneProbe> probe_;
};

void TestNoTray::initTestCase() {
    QVERIFY2(disc_.isValid(), qPrintable(disc_.error()));
    QVERIFY2(qEnvironmentVariableIsEmpty("QMARU_TEST_TRAYER_PID"), "needs a rig without tray");
    probe_ = std::make_unique<testsupport::ToneProbe>();
    QVERIFY2(probe_->isReady(), probe_->error().c_str());
    StartPlayerOn(folder_.path(), disc_.cuePath());
    if (QTest::currentTestFailed())
        return;
    QVERIFY(!QSystemTrayIcon::isSystemTrayAvailable());
}

void TestNoTray::hideMinimisesAndTheWindowStaysReachable() {
    if (compositorshot::OnWeston()) {
        // The skin's colour, as the compositor draws the window.
        const QRgb skin = qRgb(20, 30, 90);
        QTRY_VERIFY(compositorshot::Count(compositorshot::Take(), skin) > 200 * 80);
        QTest::mouseClick(Form1->SpeedButton_Hide, Qt::LeftButton);
        QTRY_VERIFY(Form1->isMinimized());
        QCOMPARE(Form1->Timer->Interval(), TForm1::kShownTickMs);
        // Still a mapped window, which the compositor only moved out of sight, so its task
        // switcher can bring it back; Wayland has no request by which a client could.
        QVERIFY(Form1->isVisible());
        QVERIFY(Form1->windowHandle()->isVisible());
        QTRY_COMPARE(compositorshot::Count(compositorshot::Take(), skin), 0);
        return;
    }
    const WId window = Form1->winId();
    for (int round = 1; round <= 2; ++round) {
        QTest::mouseClick(Form1->SpeedButton_Hide, Qt::LeftButton);
        QTRY_VERIFY(Form1->isMinimized());
        // The desktop may restore it without the program's knowing: the status line keeps its pace.
        QCOMPARE(Form1->Timer->Interval(), TForm1::kShownTickMs);
        // Iconic, not withdrawn: the window manager still lists it, so it can be restored.
        QTRY_COMPARE(x11query::WmState(window), QStringLiteral("Iconic"));
        QVERIFY(x11query::NetWmState(window).contains(QStringLiteral("_NET_WM_STATE_HIDDEN")));
        QVERIFY(x11query::ClientStacking().contains(window));

        // Restored the way a taskbar does it.
        QVERIFY(xdotool::Run({QStringLiteral("windowactivate"), QString::number(window)}));
        QTRY_COMPARE(x11query::WmState(window), QStringLiteral("Normal"));
        QTRY_VERIFY(!Form1->isMinimized());
        QVERIFY(QTest::qWaitForWindowExposed(Form1));
    }
}

void TestNoTray::playerWorksWithoutATray() {
    ErrorBoxWatcher boxes;
    QTest::mouseClick(Form1->SpeedButton_Play, Qt::LeftButton);
    QVERIFY(probe_->waitForTrack(1, 5000));
    QCOMPARE(Form1->PlayFlag, 1);
    QTRY_VERIFY_WITH_TIMEOUT(
        Form1->Label_Window->Caption().startsWith(QStringLiteral("Track 1  Time 0:")), 5000);
    QTest::mouseClick(Form1->SpeedButton_Next, Qt::LeftButton);
    QVERIFY(probe_->waitForTrack(2, 5000));
    QTest::mouseClick(Form1->SpeedButton_Stop, Qt::LeftButton);
    QVERIFY(probe_->waitForSilence(3000));
    QCOMPARE(Form1->PlayFlag, 0);
    QCOMPARE(boxes.Count(), 0);
}

QMARU_TEST_MAIN(TestNoTray)
#include "tst_notray.moc"
