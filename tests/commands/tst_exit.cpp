// The ways out of the real program, run as a child process under the rig's X server and
// driven with xdotool: Exit, the close box, Alt+F4, the session ending.

#include "DiscImage.h"
#include "PlayerProcess.h"
#include "X11Query.h"
#include "Xdotool.h"

#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>

using testsupport::DiscImage;

namespace {

const QString MainTitle = QRegularExpression::escape(QStringLiteral("Ｑ丸　Ｖｅｒ．１．０"));
const QString BoxTitle = QStringLiteral("^Ｑ丸$");

} // namespace

class TestExit : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void endsWithCodeZero_data();
    void endsWithCodeZero();
    void exitWithoutDevice();
    void commandLineIsIgnored_data();
    void commandLineIsIgnored();
    void sessionEndEndsAtOnce();

private:
    DiscImage disc_{QStringList{"0:20", "0:20"}};
    QTemporaryDir withSkin_;
    QTemporaryDir withoutSkin_;
};

void TestExit::initTestCase() {
    if (qEnvironmentVariableIsEmpty("DISPLAY") || qEnvironmentVariableIsEmpty("PULSE_SERVER"))
        QSKIP("needs the test rig (tests/rig/with-rig)");
    QVERIFY2(disc_.isValid(), qPrintable(disc_.error()));
    QImage skin(230, 110, QImage::Format_RGB888);
    skin.fill(QColor(20, 30, 90));
    QVERIFY(skin.save(withSkin_.filePath("skin.bmp"), "BMP"));
    QVERIFY(QFile::exists(QStringLiteral(QMARU_PROGRAM)));
}

void TestExit::endsWithCodeZero_data() {
    QTest::addColumn<QString>("how");
    QTest::newRow("Exit button") << "exit";
    QTest::newRow("close box") << "closebox";
    QTest::newRow("Alt+F4") << "altf4";
}

void TestExit::endsWithCodeZero() {
    QFETCH(QString, how);
    PlayerProcess program(QStringLiteral(QMARU_PROGRAM), withSkin_.path(), disc_.cuePath());
    QVERIFY(program.Started());
    const QString window = program.WaitForWindow(MainTitle);
    QVERIFY2(!window.isEmpty(), "the player window did not show");
    // It plays, so the way out has a disc to stop.
    QVERIFY(PlayerProcess::ClickIn(window, 60, 50));
    QTest::qWait(500);
    QVERIFY(program.Running());

    if (how == QLatin1String("exit")) {
        QVERIFY(PlayerProcess::ClickIn(window, 200, 80));
    } else if (how == QLatin1String("altf4")) {
        QVERIFY(xdotool::RunBlocking({"windowactivate", "--sync", window}));
        QVERIFY(xdotool::RunBlocking({"key", "--clearmodifiers", "alt+F4"}));
    } else {
        // The title bar's last button, right above the client area's top-right corner.
        const WId id = window.toULongLong();
        QTRY_VERIFY(x11query::FrameExtents(id).top() > 0);
        const QMargins frame = x11query::FrameExtents(id);
        const int width = x11query::Geometry(id).width();
        QVERIFY(width > 0);
        const int x = width + frame.right() - frame.top() / 2;
        const int y = -frame.top() / 2;
        QVERIFY(PlayerProcess::ClickIn(window, x, y));
    }
    QVERIFY2(program.WaitForEnd(10000), "the program did not end");
    QCOMPARE(program.ExitStatus(), QProcess::NormalExit);
    QCOMPARE(program.ExitCode(), 0);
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
    QFETCH(QStringList, arguments);
    PlayerProcess program(QStringLiteral(QMARU_PROGRAM), withSkin_.path(), disc_.cuePath(),
                          arguments);
    QVERIFY(program.Started());
    // The player window under its own title, on the rig's X server.
    const QString window = program.WaitForWindow(MainTitle);
    QVERIFY2(!window.isEmpty(), "the player window did not show");
    QVERIFY(program.Windows(QStringLiteral("Other")).isEmpty());
    // Laid out left to right: Exit is where it always is.
    QVERIFY(PlayerProcess::ClickIn(window, 200, 80));
    QVERIFY2(program.WaitForEnd(10000), "the program did not end");
    QCOMPARE(program.ExitStatus(), QProcess::NormalExit);
    QCOMPARE(program.ExitCode(), 0);
}

void TestExit::exitWithoutDevice() {
    PlayerProcess program(QStringLiteral(QMARU_PROGRAM), withoutSkin_.path(), disc_.cuePath());
    QVERIFY(program.Started());
    QVERIFY2(!program.WaitForWindow(BoxTitle, 10000).isEmpty(),
             "no error box for the missing skin");
    // Without a device the ticks report too: every box that is up is answered with Return,
    // and Exit is clicked once none is.
    bool clicked = false;
    for (int attempt = 0; attempt < 30 && program.Running(); ++attempt) {
        const QString box = program.WaitForWindow(BoxTitle, 300);
        if (!box.isEmpty()) {
            xdotool::RunBlocking({"windowactivate", "--sync", box});
            xdotool::RunBlocking({"key", "Return"});
            continue;
        }
        const QString window = program.WaitForWindow(MainTitle);
        if (!window.isEmpty() && PlayerProcess::ClickIn(window, 200, 80))
            clicked = true;
        program.WaitForEnd(1000);
    }
    QVERIFY(clicked);
    QVERIFY2(!program.Running(), "Exit did not end the program");
    QCOMPARE(program.ExitStatus(), QProcess::NormalExit);
    QCOMPARE(program.ExitCode(), 0);
}

void TestExit::sessionEndEndsAtOnce() {
    PlayerProcess program(QStringLiteral(QMARU_PROGRAM), withSkin_.path(), disc_.cuePath());
    QVERIFY(program.Started());
    const QString window = program.WaitForWindow(MainTitle);
    QVERIFY2(!window.isEmpty(), "the player window did not show");
    QVERIFY(PlayerProcess::ClickIn(window, 60, 50)); // Play
    QTest::qWait(300);
    QCOMPARE(::kill(pid_t(program.Pid()), SIGTERM), 0);
    QVERIFY2(program.WaitForEnd(3000), "SIGTERM did not end the program");
    QCOMPARE(program.ExitStatus(), QProcess::NormalExit);
    QCOMPARE(program.ExitCode(), 0);
}

QTEST_GUILESS_MAIN(TestExit)
#include "tst_exit.moc"
