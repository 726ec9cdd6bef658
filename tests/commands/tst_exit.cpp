// The ways out of the real program, run as a child process under the rig's X server and
// driven with xdotool: Exit, the close box, Alt+F4, the tray menu, the session ending, a crash.
// With $QMARU_TEST_MEDIUM=drive the disc is in the simulated drive (tests/fakedrive), preloaded
// into the program only, and no way out may leave the drive's door locked.

#include "DiscImage.h"
#include "DriveControl.h"
#include "PlayerButtons.h"
#include "PlayerProcess.h"
#include "SkinFile.h"
#include "ToneProbe.h"
#include "X11Query.h"
#include "Xdotool.h"

#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <memory>
#include <sys/resource.h>

using testsupport::DiscImage;
using testsupport::ToneProbe;

namespace {

const QString MainTitle = QRegularExpression::escape(QStringLiteral("Ｑ丸　Ｖｅｒ．１．０"));
const QString BoxTitle = QStringLiteral("^Ｑ丸$");

enum class Way { ExitButton, CloseBox, AltF4, TrayMenu, Signal };

bool OnDrive() {
    return qEnvironmentVariable("QMARU_TEST_MEDIUM") == QLatin1String("drive");
}

} // namespace

Q_DECLARE_METATYPE(Way)

class TestExit : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void waysOut_data();
    void waysOut();
    void driveVanishesThenExit();
    void exitWithoutDevice();
    void commandLineIsIgnored_data();
    void commandLineIsIgnored();

private:
    // The program with the disc in: the image itself, or the drive holding it.
    std::unique_ptr<PlayerProcess> Start(const QString& folder, const QStringList& arguments = {});
    // Starts the program, plays track 1 and waits until it is heard; the player window or empty.
    QString StartPlaying(std::unique_ptr<PlayerProcess>& program);

    DiscImage disc_{QStringList{"0:20", "0:20"}};
    QTemporaryDir withSkin_;
    QTemporaryDir withoutSkin_;
    std::unique_ptr<DriveControl> drive_;
    std::unique_ptr<ToneProbe> probe_;
};

void TestExit::initTestCase() {
    if (qEnvironmentVariableIsEmpty("DISPLAY") || qEnvironmentVariableIsEmpty("PULSE_SERVER"))
        QSKIP("needs the test rig (tests/rig/with-rig)");
    QVERIFY2(disc_.isValid(), qPrintable(disc_.error()));
    QVERIFY(WriteSkin(withSkin_.filePath("skin.bmp")));
    QVERIFY(QFile::exists(QStringLiteral(QMARU_PROGRAM)));
    probe_ = std::make_unique<ToneProbe>();
    QVERIFY2(probe_->isReady(), probe_->error().c_str());
    // The crash rows' programs inherit this: no core files in their folders.
    const rlimit noCore{0, 0};
    QCOMPARE(::setrlimit(RLIMIT_CORE, &noCore), 0);
    if (OnDrive()) {
        drive_ = std::make_unique<DriveControl>();
        drive_->insert(disc_.cuePath());
    }
}

void TestExit::init() {
    if (drive_) {
        drive_->setGone(false);
        drive_->clearEvents();
    }
    QVERIFY(probe_->waitForSilence(3000).has_value());
}

std::unique_ptr<PlayerProcess> TestExit::Start(const QString& folder,
                                               const QStringList& arguments) {
    if (!drive_)
        return std::make_unique<PlayerProcess>(QStringLiteral(QMARU_PROGRAM), folder,
                                               disc_.cuePath(), arguments);
    // The drive goes into the program only: xdotool and the rest of the rig see no drive.
    return std::make_unique<PlayerProcess>(
        QStringLiteral(QMARU_PROGRAM), folder, drive_->node(), arguments,
        QStringList{QStringLiteral("LD_PRELOAD=") + DriveControl::preload()});
}

QString TestExit::StartPlaying(std::unique_ptr<PlayerProcess>& program) {
    program = Start(withSkin_.path());
    if (!program->Started())
        return {};
    const QString window = program->WaitForWindow(MainTitle);
    if (window.isEmpty() || !PlayerProcess::ClickButton(window, PlayerButtons::kPlay))
        return {};
    if (!probe_->waitForTrack(1, 5000)) {
        qWarning("the disc did not play");
        return {};
    }
    // Heard from the drive, not from anywhere else: playing asked it for its quiet speed.
    if (drive_ && drive_->count(QStringLiteral("speed")) == 0) {
        qWarning("the program did not play from the drive");
        return {};
    }
    return window;
}

void TestExit::waysOut_data() {
    QTest::addColumn<Way>("way");
    QTest::addColumn<int>("signal");
    QTest::addColumn<bool>("crash");
    QTest::newRow("Exit button") << Way::ExitButton << 0 << false;
    QTest::newRow("close box") << Way::CloseBox << 0 << false;
    QTest::newRow("Alt+F4") << Way::AltF4 << 0 << false;
    QTest::newRow("tray menu 終了") << Way::TrayMenu << 0 << false;
    // The session ends: at once, as the desktop expects of a resident program.
    QTest::newRow("SIGTERM") << Way::Signal << SIGTERM << false;
    QTest::newRow("SIGHUP") << Way::Signal << SIGHUP << false;
    // The program dies: nothing of it runs, so only what the kernel does for the drive counts.
    QTest::newRow("crash, SIGKILL") << Way::Signal << SIGKILL << true;
    QTest::newRow("crash, SIGSEGV") << Way::Signal << SIGSEGV << true;
    QTest::newRow("crash, SIGABRT") << Way::Signal << SIGABRT << true;
}

// Each way out while the disc plays: the program ends, with code 0 unless it crashed, the
// sound stops, and the drive's door is not left locked.
void TestExit::waysOut() {
    QFETCH(Way, way);
    QFETCH(int, signal);
    QFETCH(bool, crash);
    std::unique_ptr<PlayerProcess> program;
    const QString window = StartPlaying(program);
    QVERIFY2(!window.isEmpty(), "the program did not start playing");

    int bound = 10000;
    switch (way) {
    case Way::ExitButton:
        QVERIFY(PlayerProcess::ClickButton(window, PlayerButtons::kExit));
        break;
    case Way::AltF4:
        QVERIFY(xdotool::RunBlocking({"windowactivate", "--sync", window}));
        QVERIFY(xdotool::RunBlocking({"key", "--clearmodifiers", "alt+F4"}));
        break;
    case Way::CloseBox: {
        // The title bar's last button, right above the client area's top-right corner.
        const WId id = window.toULongLong();
        QTRY_VERIFY(x11query::FrameExtents(id).top() > 0);
        const QMargins frame = x11query::FrameExtents(id);
        const int width = x11query::Geometry(id).width();
        QVERIFY(width > 0);
        const int x = width + frame.right() - frame.top() / 2;
        const int y = -frame.top() / 2;
        QVERIFY(PlayerProcess::ClickIn(window, x, y));
        break;
    }
    case Way::TrayMenu:
        QVERIFY(program->ChooseLastInTrayMenu()); // "終了"
        break;
    case Way::Signal:
        QCOMPARE(::kill(pid_t(program->Pid()), signal), 0);
        bound = 3000;
        break;
    }
    QVERIFY2(program->WaitForEnd(bound), "the program did not end");
    if (crash) {
        QVERIFY2(program->ExitStatus() == QProcess::CrashExit || program->ExitCode() != 0,
                 "a crash ended as a clean exit");
    } else {
        QCOMPARE(program->ExitStatus(), QProcess::NormalExit);
        QCOMPARE(program->ExitCode(), 0);
    }
    QVERIFY2(probe_->waitForSilence(2000), "the disc goes on sounding");

    if (!drive_)
        return;
    // A program that ends itself says its last word to the drive; after a crash the kernel
    // releases what it held.
    if (!crash)
        QVERIFY2(!drive_->locked(), qPrintable(drive_->events().join(u'\n')));
    QVERIFY2(!drive_->lockedAfterLastClose(), qPrintable(drive_->events().join(u'\n')));
    QCOMPARE(drive_->count(QStringLiteral("unknown")), 0);
}

// Unplugged while it plays: the program shows no box of its own, goes on answering the
// transport buttons without one, and Exit ends it as ever.
void TestExit::driveVanishesThenExit() {
    if (!drive_)
        QSKIP("needs a drive to unplug: run with QMARU_TEST_MEDIUM=drive");
    std::unique_ptr<PlayerProcess> program;
    const QString window = StartPlaying(program);
    QVERIFY2(!window.isEmpty(), "the program did not start playing");

    drive_->setGone(true);
    QVERIFY2(probe_->waitForSilence(6000), "the disc goes on sounding without its drive");
    QTRY_VERIFY(drive_->count(QStringLiteral("gone")) == 1);
    // A few ticks and the transport buttons without a drive: none raises a box.
    for (const QRect& button :
         {PlayerButtons::kPlay, PlayerButtons::kNext, PlayerButtons::kPrevious,
          PlayerButtons::kStop, PlayerButtons::kOpen, PlayerButtons::kPlay}) {
        QVERIFY(PlayerProcess::ClickButton(window, button));
        // Looked at in steps over a stretch that measures time on purpose: the program in its
        // own process shows nothing of having handled the click but the box it must not show,
        // and a tick comes within the stretch too.
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 600) {
            QVERIFY(program->Running());
            QVERIFY2(program->Windows(BoxTitle).isEmpty(), "a box came up for the lost drive");
            QTest::qWait(150);
        }
    }
    QVERIFY(probe_->silent(500));
    QVERIFY(PlayerProcess::ClickButton(window, PlayerButtons::kExit));
    QVERIFY2(program->WaitForEnd(10000), "Exit did not end the program");
    QCOMPARE(program->ExitStatus(), QProcess::NormalExit);
    QCOMPARE(program->ExitCode(), 0);
    QVERIFY(!drive_->locked());
    QVERIFY(!drive_->lockedAfterLastClose());
}

void TestExit::commandLineIsIgnored_data() {
    QTest::addColumn<QStringList>("arguments");
    // Each would change what the user sees if Qt took it.
    QTest::newRow("-qwindowtitle") << QStringList{"-qwindowtitle", "Other"};
    QTest::newRow("-platform offscreen") << QStringList{"-platform", "offscreen"};
    QTest::newRow("-display of no server") << QStringList{"-display", ":987"};
    QTest::newRow("-style, -reverse and a file")
        << QStringList{"-style", "windows", "-reverse", "disc.cue"};
}

void TestExit::commandLineIsIgnored() {
    if (drive_)
        QSKIP("the same on every medium: run with the images");
    QFETCH(QStringList, arguments);
    PlayerProcess program(QStringLiteral(QMARU_PROGRAM), withSkin_.path(), disc_.cuePath(),
                          arguments);
    QVERIFY(program.Started());
    // The player window under its own title, on the rig's X server.
    const QString window = program.WaitForWindow(MainTitle);
    QVERIFY2(!window.isEmpty(), "the player window did not show");
    QVERIFY(program.Windows(QStringLiteral("Other")).isEmpty());
    // Laid out left to right: Exit is where it always is.
    QVERIFY(PlayerProcess::ClickButton(window, PlayerButtons::kExit));
    QVERIFY2(program.WaitForEnd(10000), "the program did not end");
    QCOMPARE(program.ExitStatus(), QProcess::NormalExit);
    QCOMPARE(program.ExitCode(), 0);
}

void TestExit::exitWithoutDevice() {
    if (drive_)
        QSKIP("the same on every medium: run with the images");
    PlayerProcess program(QStringLiteral(QMARU_PROGRAM), withoutSkin_.path(), disc_.cuePath());
    QVERIFY(program.Started());
    QVERIFY2(!program.WaitForWindow(BoxTitle, 10000).isEmpty(),
             "no error box for the missing skin");
    // Without a device the ticks report too: every box that is up is answered with Return,
    // and Exit is clicked once none is. A tick comes every 500 ms: answering one box per run of
    // xdotool falls behind them on a loaded machine, so one run answers every box that is up.
    bool clicked = false;
    QElapsedTimer clock;
    clock.start();
    while (program.Running() && clock.elapsed() < 30000) {
        const QStringList boxes = program.Windows(BoxTitle);
        if (!boxes.isEmpty()) {
            QStringList answers;
            for (const QString& box : boxes)
                answers += {"windowactivate", "--sync", box, "key", "Return"};
            xdotool::RunBlocking(answers);
            continue;
        }
        const QString window = program.WaitForWindow(MainTitle);
        if (!window.isEmpty() && PlayerProcess::ClickButton(window, PlayerButtons::kExit))
            clicked = true;
        program.WaitForEnd(1000);
    }
    QVERIFY(clicked);
    QVERIFY2(!program.Running(), "Exit did not end the program");
    QCOMPARE(program.ExitStatus(), QProcess::NormalExit);
    QCOMPARE(program.ExitCode(), 0);
}

QTEST_GUILESS_MAIN(TestExit)
#include "tst_exit.moc"
