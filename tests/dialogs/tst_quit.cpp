// "終了" from the tray menu while one of the dialogs is open, in the real program run as a
// child process under the rig's X server and driven with xdotool.

#include "DiscImage.h"
#include "PlayerButtons.h"
#include "PlayerProcess.h"
#include "SkinFile.h"
#include "ToneProbe.h"
#include "Xdotool.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QString MainTitle = QRegularExpression::escape(QStringLiteral("Ｑ丸　Ｖｅｒ．１．０"));
const QString BoxTitle = QStringLiteral("^Ｑ丸$");

} // namespace

class TestQuit : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void endWhileADialogIsOpen_data();
    void endWhileADialogIsOpen();

private:
    testsupport::DiscImage disc_{testsupport::DiscImage::Layout{{"0:40", "0:40"}, 0, 0, 40, {}}};
    QTemporaryDir folder_;
};

void TestQuit::initTestCase() {
    if (qEnvironmentVariableIsEmpty("DISPLAY") || qEnvironmentVariableIsEmpty("PULSE_SERVER"))
        QSKIP("needs the test rig (tests/rig/with-rig)");
    QVERIFY2(disc_.isValid(), qPrintable(disc_.error()));
    QVERIFY(WriteSkin(folder_.filePath("skin.bmp")));
}

void TestQuit::endWhileADialogIsOpen_data() {
    QTest::addColumn<QString>("dialog");
    QTest::addColumn<QRect>("button");
    QTest::addColumn<bool>("errorBox"); // the Track command's play step meets no device
    QTest::newRow("track selection")
        << QStringLiteral("曲番選択再生") << PlayerButtons::kTrack << true;
    QTest::newRow("version") << QStringLiteral("ﾊﾞｰｼﾞｮﾝ情報") << PlayerButtons::kAbout << false;
}

void TestQuit::endWhileADialogIsOpen() {
    QFETCH(QString, dialog);
    QFETCH(QRect, button);
    QFETCH(bool, errorBox);
    testsupport::ToneProbe probe;
    QVERIFY2(probe.isReady(), probe.error().c_str());
    PlayerProcess program(QStringLiteral(QMARU_PROGRAM), folder_.path(), disc_.cuePath());
    QVERIFY(program.Started());
    const QString window = program.WaitForWindow(MainTitle);
    QVERIFY2(!window.isEmpty(), "the player window did not show");
    QVERIFY(program.Windows(BoxTitle).isEmpty());

    // Playing, so a play or seek after the end would be heard.
    QVERIFY(PlayerProcess::ClickButton(window, PlayerButtons::kPlay));
    QVERIFY2(probe.waitForTrack(1, 5000), "the disc did not play");

    QVERIFY(PlayerProcess::ClickButton(window, button));
    QVERIFY2(!program.WaitForWindow(QRegularExpression::escape(dialog)).isEmpty(),
             "the dialog did not open");
    if (errorBox)
        QVERIFY2(probe.waitForSilence(3000), "Track did not stop the disc");
    QVERIFY(program.Windows(BoxTitle).isEmpty());

    QVERIFY(program.ChooseLastInTrayMenu()); // "終了"

    // Every error box that comes up until the program has gone, each answered with Return.
    QSet<QString> boxes;
    bool silentWithTheBox = true;
    QElapsedTimer clock;
    clock.start();
    while (program.Running() && clock.elapsed() < 15000) {
        for (const QString& box : program.Windows(BoxTitle)) {
            if (!boxes.contains(box)) {
                boxes << box;
                // Nothing plays, nor starts, while the box is up.
                silentWithTheBox = silentWithTheBox && probe.silent(800);
            }
            // A box still up is answered again: one above it may have held the keys.
            xdotool::RunBlocking({"windowactivate", "--sync", box});
            xdotool::RunBlocking({"key", "Return"});
        }
        program.WaitForEnd(200);
    }
    QVERIFY2(!program.Running(),
             qPrintable(QStringLiteral("the program did not end; %1 box(es), "
                                       "windows left: %2")
                            .arg(boxes.size())
                            .arg(program.Windows(QStringLiteral(".")).join(u' '))));
    QCOMPARE(program.ExitStatus(), QProcess::NormalExit);
    QCOMPARE(program.ExitCode(), 0);
    QCOMPARE(boxes.size(), errorBox ? 1 : 0);
    QVERIFY(silentWithTheBox);
    QVERIFY(probe.silent(500));
}

QTEST_GUILESS_MAIN(TestQuit)
#include "tst_quit.moc"
