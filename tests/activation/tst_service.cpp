// The application interface inside the player, on a session bus of the test's own
// (dbus-run-session), called with gapplication as the desktop calls it: each method runs the
// player window's handler, and the player shows what it did.
#include "DiscImage.h"
#include "ErrorBoxWatcher.h"
#include "PlayerStartUp.h"
#include "TestMain.h"
#include "activation/ApplicationService.h"
#include "forms/Unit1.h"
#include "framework/TLabel.h"
#include "framework/TMediaPlayer.h"
#include "framework/TSpeedButton.h"
#include "framework/TTimer.h"

#include <QProcess>
#include <QTemporaryDir>
#include <memory>

namespace {

struct Outcome {
    int code = -1;
    QString output;
};

// gapplication with `args`, the event loop running meanwhile so the player answers it.
Outcome GApplication(const QStringList& args) {
    QProcess tool;
    tool.setProcessChannelMode(QProcess::MergedChannels);
    tool.start(QStringLiteral("gapplication"), args);
    if (!tool.waitForStarted(5000))
        return {};
    if (!QTest::qWaitFor([&] { return tool.state() == QProcess::NotRunning; }, 30000)) {
        tool.kill();
        tool.waitForFinished(5000);
        return {};
    }
    return {tool.exitStatus() == QProcess::NormalExit ? tool.exitCode() : -1,
            QString::fromUtf8(tool.readAll()).trimmed()};
}

} // namespace

class TestApplicationService : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void activateShowsTheHiddenWindow();
    void unknownActionIsAnError();

private:
    QTemporaryDir folder_;
    testsupport::DiscImage disc_{QStringList{"0:20", "0:20"}};
    std::unique_ptr<ApplicationService> service_;
};

void TestApplicationService::initTestCase() {
    QVERIFY(!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"));
    QVERIFY2(disc_.isValid(), qPrintable(disc_.error()));
    StartPlayerOn(folder_.path(), disc_.cuePath());
    service_ = std::make_unique<ApplicationService>();
    QCOMPARE(service_->Claimed(), ApplicationService::Claim::Owned);
    service_->Attach(Form1);
}

// As a left click on the tray icon: the 500 ms tick first, then the window.
void TestApplicationService::activateShowsTheHiddenWindow() {
    Form1->SpeedButton_HideClick(Form1->SpeedButton_Hide);
    QVERIFY(!Form1->isVisible());
    QCOMPARE(Form1->Timer->Interval(), 10000);
    const Outcome launch = GApplication({"launch", "io.github.qmaru"});
    QCOMPARE(launch.code, 0);
    QTRY_VERIFY(Form1->isVisible());
    QCOMPARE(Form1->Timer->Interval(), 500);
}

void TestApplicationService::unknownActionIsAnError() {
    ErrorBoxWatcher boxes;
    const Outcome action = GApplication({"action", "io.github.qmaru", "play"});
    QVERIFY(action.code != 0);
    QVERIFY2(action.output.contains(QStringLiteral("no action named \"play\"")),
             qPrintable(action.output));
    QCOMPARE(boxes.Count(), 0);
}

QMARU_TEST_MAIN(TestApplicationService)
#include "tst_service.moc"
