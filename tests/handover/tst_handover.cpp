// A disc handed over to the running player (TForm1::OpenMedia), in the program's own forms
// under the rig: it replaces the disc in the player and plays from its first track; a medium
// that does not open leaves the old disc playing and says why in one error box; and while a
// dialog, the tray menu or an error box is open the new disc waits until it has closed.

#include "ButtonClick.h"
#include "DiscImage.h"
#include "ErrorBoxWatcher.h"
#include "PlayerStartUp.h"
#include "RigProbe.h"
#include "TestMain.h"
#include "ToneProbe.h"
#include "WhenShown.h"
#include "forms/Unit1.h"
#include "forms/Unit2.h"
#include "forms/Unit3.h"
#include "framework/TApplication.h"
#include "framework/TLabel.h"
#include "framework/TMediaPlayer.h"
#include "framework/TMenuItem.h"
#include "framework/TPopupMenu.h"
#include "framework/TSpeedButton.h"

#include <QMenu>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>
#include <memory>

using testsupport::DiscImage;
using testsupport::ToneProbe;

namespace {

// What is open while the disc is handed over; NoDevice: nothing, and no device either.
enum class Busy { Nothing, NoDevice, VersionDialog, TrackDialog, ErrorBox, TrayMenu };

// Runs the event loop until a call queued now has run, and every call queued before it: a
// hand-over's job that did not wait would have run by then.
bool QueuedCallsRan() {
    const auto ran = std::make_shared<bool>(false);
    QMetaObject::invokeMethod(
        Application, [ran] { *ran = true; }, Qt::QueuedConnection);
    return QTest::qWaitFor([&] { return *ran; }, 10000);
}

// Runs the event loop until a job posted now for outside modal loops has run, after the jobs
// posted before it: what they brought up has come and gone.
bool PostedJobsRan() {
    const auto ran = std::make_shared<bool>(false);
    Application->PostOutsideModal([ran] { *ran = true; });
    return QTest::qWaitFor([&] { return *ran; }, 10000);
}

} // namespace

Q_DECLARE_METATYPE(Busy)

class TestHandOver : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void handOver_data();
    void handOver();

private:
    bool Hears(int track) { return probe_->waitForTrack(track, 3000).has_value(); }
    // Opens what `busy` names, calls `during` inside its loop and closes it again.
    void WhileBusy(Busy busy, ErrorBoxWatcher& boxes, const std::function<void()>& during);

    QTemporaryDir folder_;
    DiscImage old_{QStringList{"6", "6", "6"}};
    DiscImage new_{QStringList{"6", "6"}};
    std::unique_ptr<ToneProbe> probe_;
};

void TestHandOver::initTestCase() {
    QMARU_LISTEN_TO_RIG_SINK(probe_);
    QVERIFY2(old_.isValid(), qPrintable(old_.error()));
    QVERIFY2(new_.isValid(), qPrintable(new_.error()));
    StartPlayerOn(folder_.path(), old_.cuePath());
}

void TestHandOver::init() {
    // The old disc plays its third track, so its tone is told from the new disc's first.
    Form1->MediaPlayer1->SetFileName({}); // set again once the disc is in
    Form1->OpenMedia({old_.cuePath()});
    QTRY_COMPARE(Form1->MediaPlayer1->FileName(), old_.cuePath());
    Form1->MediaPlayer1->SetPosition(3);
    Click(Form1->SpeedButton_Play);
    QVERIFY(Hears(3));
}

void TestHandOver::WhileBusy(Busy busy, ErrorBoxWatcher& boxes,
                             const std::function<void()>& during) {
    switch (busy) {
    case Busy::Nothing:
        during();
        return;
    case Busy::NoDevice:
        Form1->MediaPlayer1->Close();
        QCOMPARE(Form1->MediaPlayer1->DeviceID(), mci::DeviceId(0));
        during();
        return;
    case Busy::VersionDialog: {
        WhenShown shown(AboutBox, [&] {
            during();
            AboutBox->SetModalResult(mrOk);
        });
        Click(Form1->SpeedButton_About);
        QVERIFY(shown.Ran());
        return;
    }
    case Busy::TrackDialog: {
        WhenShown shown(Form_TrackSelect, [&] {
            during();
            Form_TrackSelect->SetModalResult(mrCancel);
        });
        Click(Form1->SpeedButton_Track);
        QVERIFY(shown.Ran());
        return;
    }
    case Busy::ErrorBox:
        boxes.OnShown([&](QMessageBox*) { during(); });
        Application->Guard([] { throw Exception(QStringLiteral("an error of another command")); });
        boxes.OnShown({});
        QCOMPARE(boxes.Count(), 1);
        return;
    case Busy::TrayMenu: {
        QMenu* menu = Form1->PopupMenu1->Menu();
        bool ran = false;
        // From the menu's own loop, once it is up.
        const auto shown = QObject::connect(menu, &QMenu::aboutToShow, menu, [&] {
            QTimer::singleShot(0, menu, [&] {
                ran = true;
                during();
                menu->close();
            });
        });
        Form1->PopupMenu1->Popup(10, 10);
        QObject::disconnect(shown);
        QVERIFY(ran);
        return;
    }
    }
}

void TestHandOver::handOver_data() {
    QTest::addColumn<Busy>("busy");
    QTest::addColumn<QStringList>("names"); // "new", "old" or a file that does not exist
    QTest::addColumn<bool>("opens");
    const QStringList one{"new"};
    QTest::newRow("a disc") << Busy::Nothing << one << true;
    QTest::newRow("the first of several that opens")
        << Busy::Nothing << QStringList{"gone.cue", "new", "old"} << true;
    QTest::newRow("a medium that does not open")
        << Busy::Nothing << QStringList{"gone.cue"} << false;
    QTest::newRow("none of several opens")
        << Busy::Nothing << QStringList{"gone.cue", "lost.cue"} << false;
    QTest::newRow("one past the most names tried")
        << Busy::Nothing << (QStringList(TForm1::kMostMediaTried, "gone.cue") << "new") << false;
    QTest::newRow("no device open") << Busy::NoDevice << one << true;
    QTest::newRow("while the version dialog is open") << Busy::VersionDialog << one << true;
    QTest::newRow("while the track dialog is open") << Busy::TrackDialog << one << true;
    QTest::newRow("while an error box is up") << Busy::ErrorBox << one << true;
    QTest::newRow("while the tray menu is open") << Busy::TrayMenu << one << true;
    QTest::newRow("a bad medium while the version dialog is open")
        << Busy::VersionDialog << QStringList{"gone.cue"} << false;
}

void TestHandOver::handOver() {
    QFETCH(Busy, busy);
    QFETCH(QStringList, names);
    QFETCH(bool, opens);
    for (QString& name : names) {
        if (name == QStringLiteral("new"))
            name = new_.cuePath();
        else if (name == QStringLiteral("old"))
            name = old_.cuePath();
        else
            name = folder_.filePath(name);
    }
    TMediaPlayer* player = Form1->MediaPlayer1;
    ErrorBoxWatcher boxes;
    WhileBusy(busy, boxes, [&] {
        Form1->OpenMedia(names);
        if (busy == Busy::Nothing || busy == Busy::NoDevice)
            return;
        // The disc waits: the old one stays in the player as long as this loop runs.
        QVERIFY(QueuedCallsRan());
        QCOMPARE(player->FileName(), old_.cuePath());
        QCOMPARE(player->Tracks(), 3u);
    });
    if (QTest::currentTestFailed())
        return;
    if (!opens) {
        // One box, naming the first that failed; the old disc plays on.
        QTRY_COMPARE(boxes.Count(), 1);
        QVERIFY(PostedJobsRan());
        QCOMPARE(boxes.Count(), 1);
        QVERIFY2(boxes.Texts().at(0).contains(names.at(0)), qPrintable(boxes.Texts().at(0)));
        QCOMPARE(boxes.Titles().at(0), QStringLiteral("Ｑ丸"));
        QCOMPARE(player->FileName(), old_.cuePath());
        QCOMPARE(player->Tracks(), 3u);
        if (busy != Busy::Nothing)
            return; // the dialog's own command went on meanwhile
        QCOMPARE(player->Mode(), mpPlaying);
        QVERIFY(Hears(3));
        return;
    }
    QTRY_COMPARE(player->FileName(), new_.cuePath());
    QCOMPARE(player->Tracks(), 2u);
    QCOMPARE(Form1->PlayFlag, 1);
    QCOMPARE(player->Mode(), mpPlaying);
    QVERIFY(Hears(1));
    QTRY_VERIFY2(Form1->Label_Window->Caption().startsWith(QStringLiteral("Track 1  Time 0:")),
                 qPrintable(Form1->Label_Window->Caption()));
    QCOMPARE(boxes.Count(), busy == Busy::ErrorBox ? 1 : 0);
}

QMARU_TEST_MAIN(TestHandOver)
#include "tst_handover.moc"
