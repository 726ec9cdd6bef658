// Closing the player window, by the Exit button or the tray menu's "終了": the tray icon goes
// first, while the disc still plays; only then is the device stopped and closed. A fake drive
// tells when the device is closed. The program ends with each row, so ctest runs every row in
// a process of its own.

#include "FakeMedium.h"
#include "MenuCatcher.h"
#include "PlayerStartUp.h"
#include "SkinFile.h"
#include "TestMain.h"
#include "ToneProbe.h"
#include "TrayIconWindow.h"
#include "X11Query.h"
#include "Xdotool.h"
#include "forms/Unit1.h"
#include "framework/TMediaPlayer.h"
#include "framework/TMenuItem.h"
#include "framework/TPopupMenu.h"
#include "framework/TSpeedButton.h"
#include "mci/CdAudioDevice.h"

#include <QPointer>
#include <QSystemTrayIcon>
#include <QTemporaryDir>
#include <functional>
#include <memory>

using cdaudio::Medium;
using cdaudio::test::FakeMedium;

namespace {

constexpr int kSecond = cdaudio::kFramesPerSecond;

// The fake drive, telling when the device lets go of it: that is the device's close.
class ClosingMedium final : public Medium {
public:
    ClosingMedium(std::shared_ptr<FakeMedium::Control> control, std::function<void()> onClose)
        : inner_(std::move(control))
        , onClose_(std::move(onClose)) {}
    ~ClosingMedium() override {
        if (onClose_)
            onClose_();
    }

    std::optional<cdaudio::Toc> readToc() override { return inner_.readToc(); }
    bool readAudio(cdaudio::Lsn lsn, int count, std::byte* out) override {
        return inner_.readAudio(lsn, count, out);
    }
    Tray tray() override { return inner_.tray(); }
    bool canEject() const override { return inner_.canEject(); }
    bool eject() override { return inner_.eject(); }
    bool changed() override { return inner_.changed(); }

private:
    FakeMedium inner_;
    std::function<void()> onClose_;
};

} // namespace

class TestCloseOrder : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void closingRemovesTheIconBeforeTheDeviceStops_data();
    void closingRemovesTheIconBeforeTheDeviceStops();

private:
    std::shared_ptr<FakeMedium::Control> control_ = std::make_shared<FakeMedium::Control>();
    std::unique_ptr<testsupport::ToneProbe> probe_;
    QTemporaryDir folder_;
    QStringList events_;
    bool iconLeftAtClose_ = true;
    bool iconShownAtClose_ = true;
};

void TestCloseOrder::initTestCase() {
    QVERIFY2(!qEnvironmentVariableIsEmpty("QMARU_TEST_TRAYER_PID"), "needs the rig's tray host");
    probe_ = std::make_unique<testsupport::ToneProbe>();
    QVERIFY2(probe_->isReady(), probe_->error().c_str());
    control_->toc = FakeMedium::makeToc({40 * kSecond, 40 * kSecond, 40 * kSecond});
    mci::CdAudioDevice::SetMediumSourceForTesting([this](std::string*) -> std::unique_ptr<Medium> {
        return std::make_unique<ClosingMedium>(control_, [this] {
            events_ << QStringLiteral("device closed");
            const QSystemTrayIcon* icon = Form1->findChild<QSystemTrayIcon*>();
            iconLeftAtClose_ = icon != nullptr;
            iconShownAtClose_ = icon && icon->isVisible();
        });
    });
    QVERIFY(WriteSkin(folder_.filePath("skin.bmp")));
    StartPlayer(folder_.path());
    QVERIFY(QTest::qWaitForWindowExposed(Form1));
    QVERIFY(Form1->MediaPlayer1->DeviceID() != 0);
}

void TestCloseOrder::closingRemovesTheIconBeforeTheDeviceStops_data() {
    QTest::addColumn<bool>("fromMenu");
    QTest::newRow("Exit button") << false;
    QTest::newRow("tray menu") << true;
}

void TestCloseOrder::closingRemovesTheIconBeforeTheDeviceStops() {
    QFETCH(bool, fromMenu);
    QPointer<QSystemTrayIcon> icon = Form1->findChild<QSystemTrayIcon*>();
    QVERIFY(icon);
    QTRY_VERIFY_WITH_TIMEOUT(!icon->geometry().isEmpty(), 10000);
    QWidget* widget = TrayIconWindow();
    QVERIFY(widget);
    const WId iconWindow = widget->winId();
    QTRY_VERIFY(x11query::TrayerHolding(iconWindow) != 0);

    QTest::mouseClick(Form1->SpeedButton_Play, Qt::LeftButton);
    QVERIFY(probe_->waitForTrack(1, 5000));

    bool playingAtRemoval = false;
    bool openAtRemoval = false;
    connect(icon.data(), &QObject::destroyed, this, [&] {
        events_ << QStringLiteral("icon removed");
        openAtRemoval = Form1->MediaPlayer1->DeviceID() != 0;
        playingAtRemoval = Form1->MediaPlayer1->Mode() == mpPlaying;
    });

    if (fromMenu) {
        // The command runs inside the right press on the icon, once its menu has closed.
        MenuCatcher menu(Form1->PopupMenu1->Menu());
        menu.SetChoice(QStringLiteral("終了"));
        QVERIFY(xdotool::Run(xdotool::ClickAt(icon->geometry().center(), 3)));
        QTRY_COMPARE(events_.size(), 2);
        QVERIFY(!menu.ChoiceMissing());
        QCOMPARE(menu.Opened(), 1);
    } else {
        QTest::mouseClick(Form1->SpeedButton_Exit, Qt::LeftButton);
    }
    QCOMPARE(events_, (QStringList{"icon removed", "device closed"}));
    QVERIFY(openAtRemoval);
    QVERIFY(playingAtRemoval);
    QVERIFY(!iconLeftAtClose_);
    QVERIFY(!iconShownAtClose_);
    QCOMPARE(Form1->MediaPlayer1->DeviceID(), 0u);
    QVERIFY(probe_->waitForSilence(3000));
    // Gone from the tray host as well, and the program ends.
    QTRY_VERIFY(x11query::TrayerHolding(iconWindow) == 0);
    QTRY_VERIFY(Application->Terminated());
    mci::CdAudioDevice::SetMediumSourceForTesting({});
}

QMARU_TEST_MAIN(TestCloseOrder)
#include "tst_closeorder.moc"
