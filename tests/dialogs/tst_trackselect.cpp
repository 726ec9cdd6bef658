// The track selection dialog and the Track command, on generated discs played into the rig's
// sound server, and on a fake drive for what no disc image can answer.

#include "CompositorShot.h"
#include "DialogSteps.h"
#include "DiscImage.h"
#include "ErrorBoxWatcher.h"
#include "FakeMedium.h"
#include "PlayerStartUp.h"
#include "Settle.h"
#include "TestMain.h"
#include "ToneProbe.h"
#include "WhenShown.h"
#include "Xdotool.h"
#include "forms/Unit1.h"
#include "forms/Unit3.h"
#include "framework/Graphics.h"
#include "framework/TButton.h"
#include "framework/TLabel.h"
#include "framework/TMediaPlayer.h"
#include "framework/TSpeedButton.h"
#include "framework/TTimer.h"
#include "framework/TTrackBar.h"
#include "mci/CdAudioDevice.h"
#include "mci/TimeFormat.h"

#include <QCursor>
#include <QMessageBox>
#include <QRegularExpression>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolTip>
#include <QWindow>
#include <memory>

using cdaudio::test::FakeMedium;
using mci::MakeTmsf;

namespace {

constexpr int kSecond = cdaudio::kFramesPerSecond;

// Puts a fake drive behind every device opened while it lives.
class FakeDrive {
public:
    explicit FakeDrive(cdaudio::Toc toc, FakeMedium::Tray tray = FakeMedium::Tray::ClosedWithDisc)
        : control_(std::make_shared<FakeMedium::Control>()) {
        control_->toc = std::move(toc);
        control_->tray = tray;
        mci::CdAudioDevice::SetMediumSourceForTesting(
            [control = control_](std::string*) -> std::unique_ptr<cdaudio::Medium> {
                return std::make_unique<FakeMedium>(control);
            });
    }
    ~FakeDrive() { mci::CdAudioDevice::SetMediumSourceForTesting({}); }
    FakeDrive(const FakeDrive&) = delete;
    FakeDrive& operator=(const FakeDrive&) = delete;

private:
    std::shared_ptr<FakeMedium::Control> control_;
};

// Reopens the player's device on `disc`, as a disc change would.
void UseDisc(const testsupport::DiscImage& disc) {
    qputenv("QMARU_CDROM", disc.cuePath().toUtf8());
    Form1->MediaPlayer1->Open();
}

QStyleOptionSlider SliderOption(const QSlider* slider, int value) {
    QStyleOptionSlider option;
    option.initFrom(slider);
    option.subControls = QStyle::SC_None;
    option.activeSubControls = QStyle::SC_None;
    option.orientation = slider->orientation();
    option.minimum = slider->minimum();
    option.maximum = slider->maximum();
    option.tickPosition = slider->tickPosition();
    option.tickInterval = slider->tickInterval();
    option.singleStep = slider->singleStep();
    option.pageStep = slider->pageStep();
    option.sliderPosition = value;
    option.sliderValue = value;
    if (slider->orientation() == Qt::Horizontal)
        option.state |= QStyle::State_Horizontal;
    return option;
}

// Where the thumb's centre is when the slider stands at `value`.
QPoint ThumbAt(const QSlider* slider, int value) {
    const QStyleOptionSlider option = SliderOption(slider, value);
    return slider->style()
        ->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, slider)
        .center();
}

// Ends the dialog however it stands, so that a failed check does not leave it modal.
void Rescue() {
    if (Form1->MediaPlayer1->DeviceID() == 0)
        Form1->MediaPlayer1->Open();
    Form_TrackSelect->SetModalResult(mrCancel);
}

} // namespace

class TestTrackSelect : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void dialogAsTheUserSeesIt();
    void showingLoadsRangeAndCurrentTrack_data();
    void showingLoadsRangeAndCurrentTrack();
    void noTracksKeepsThePreviousRange();
    void trackByteZeroOpensAtOne();
    void discFromTrackThreeRangesOverItsNumbers();
    void hintFollowsEveryUserMove_data();
    void hintFollowsEveryUserMove();
    void everyWayToCloseSeeks_data();
    void everyWayToCloseSeeks();
    void errorInClosingKeepsTheDialogOpen();
    void trackCommandPlaysTheChosenTrack();
    void laterShowingKeepsPlaceAndFocus();
    void placedByTheCompositorOnWayland();

private:
    int ShowModalAndRun(const std::function<void()>& body) {
        return WhenShown::ShowModalAndRun(Form_TrackSelect, body, Rescue, &rescued_);
    }

    QTemporaryDir folder_;
    testsupport::DiscImage disc5_{
        testsupport::DiscImage::Layout{{"0:20", "0:20", "0:20", "0:20", "0:20"}, 0, 0, 8, {}}};
    testsupport::DiscImage disc3_{QStringList{"0:06", "0:06", "0:06"}};
    testsupport::DiscImage disc1_{QStringList{"0:07"}};
    QString lastHint_;     // what the slider's tooltip said when the dialog last closed
    bool rescued_ = false; // the test had to end the dialog itself
};

void TestTrackSelect::initTestCase() {
    for (const auto* disc : {&disc5_, &disc3_, &disc1_})
        QVERIFY2(disc->isValid(), qPrintable(disc->error()));
    StartPlayerOn(folder_.path(), disc5_.cuePath());
    if (QTest::currentTestFailed())
        return;
    if (xdotool::OnX11())
        QTRY_VERIFY(Form1->windowHandle()->frameMargins().top() > 0);
    QVERIFY(!Form_TrackSelect->isVisible());
}

void TestTrackSelect::init() {
    QVERIFY(!Form_TrackSelect->isVisible());
    if (Form1->MediaPlayer1->DeviceID() == 0)
        UseDisc(disc5_);
    QTest::mouseClick(Form1->SpeedButton_Stop, Qt::LeftButton);
    QCOMPARE(Form1->PlayFlag, 0);
}

void TestTrackSelect::cleanup() {
    lastHint_ = Form_TrackSelect->TrackBar->Hint();
}

void TestTrackSelect::dialogAsTheUserSeesIt() {
    TForm_TrackSelect* dialog = Form_TrackSelect;
    TTrackBar* bar = dialog->TrackBar;
    TButton* button = dialog->Button_TrackSelect;
    Form1->MediaPlayer1->SetPosition(MakeTmsf(2, 0, 3, 0));
    const int result = ShowModalAndRun([&] {
        dialogsteps::CheckFixedSize(dialog, QStringLiteral("曲番選択再生"), QSize(398, 85));
        if (QTest::currentTestFailed())
            return;

        QCOMPARE(bar->geometry(), QRect(8, 8, 385, 45));
        QCOMPARE(bar->orientation(), Qt::Horizontal);
        QCOMPARE(bar->Min(), 1);
        QCOMPARE(bar->Max(), 5);
        QCOMPARE(bar->Position(), 2);
        QCOMPARE(bar->LineSize(), 1);
        QCOMPARE(bar->PageSize(), 1);
        QCOMPARE(bar->Frequency(), 1);
        QCOMPARE(bar->tickPosition(), QSlider::TicksBelow);
        QCOMPARE(bar->SelStart(), 0);
        QCOMPARE(bar->SelEnd(), 0);
        QVERIFY(bar->ShowHint());
        QCOMPARE(bar->Hint(), QString());
        QCOMPARE(button->geometry(), QRect(160, 56, 81, 25));
        QCOMPARE(button->Caption(), QStringLiteral("決定"));
        QVERIFY(!button->Default());
        QVERIFY(!button->Cancel());
        QCOMPARE(button->ModalResult(), mrNone);

        // Ticks under the channel: a mark at each of the five stops, none between them.
        const QImage shot = bar->grab().toImage();
        const int below = ThumbAt(bar, 1).y() +
                          bar->style()->pixelMetric(QStyle::PM_SliderLength, nullptr, bar) / 2;
        QVERIFY(below < shot.height());
        const auto markAt = [&](int x) {
            for (int y = below; y < shot.height(); ++y)
                for (int dx = -1; dx <= 1; ++dx)
                    if (qGray(shot.pixel(x + dx, y)) < 200)
                        return true;
            return false;
        };
        for (int stop = 1; stop <= 5; ++stop) {
            QVERIFY2(markAt(ThumbAt(bar, stop).x()),
                     qPrintable(QStringLiteral("stop %1").arg(stop)));
            if (stop < 5)
                QVERIFY(!markAt((ThumbAt(bar, stop).x() + ThumbAt(bar, stop + 1).x()) / 2));
        }

        // The first showing gives the focus to the button, first in the tab order.
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(button));
        QTest::keyClick(button, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(bar));
        QTest::keyClick(bar, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(button));

        // Esc has no cancel button to press, Enter no default one away from the button.
        QTest::keyClick(dialog, Qt::Key_Escape);
        QTest::keyClick(bar, Qt::Key_Escape);
        QVERIFY(settle::QueuedWork());
        QCOMPARE(dialog->ModalResult(), int(mrNone));
        QVERIFY(dialog->isVisible());
        QVERIFY(dialog->Modal());
        QVERIFY(!Form1->isEnabled());

        dialogsteps::CheckCentredOnX(dialog);
        if (QTest::currentTestFailed())
            return;
        QTest::mouseClick(button, Qt::LeftButton);
    });
    QCOMPARE(result, mrCancel);
    QVERIFY(!dialog->isVisible());
    QVERIFY(Form1->isEnabled());
    QCOMPARE(Form1->MediaPlayer1->Position(), MakeTmsf(2, 0, 0, 0));
}

void TestTrackSelect::showingLoadsRangeAndCurrentTrack_data() {
    QTest::addColumn<int>("disc"); // number of tracks of the generated disc
    QTest::addColumn<int>("current");
    QTest::addColumn<int>("before"); // slider position left from a showing on the 5-track disc
    QTest::newRow("first track") << 5 << 1 << 3;
    QTest::newRow("last track") << 5 << 5 << 1;
    QTest::newRow("one track: a single stop") << 1 << 1 << 5;
    QTest::newRow("fewer tracks than last time: pulled in") << 3 << 3 << 5;
    QTest::newRow("fewer tracks, current below the old position") << 3 << 2 << 4;
}

void TestTrackSelect::showingLoadsRangeAndCurrentTrack() {
    QFETCH(int, disc);
    QFETCH(int, current);
    QFETCH(int, before);
    TTrackBar* bar = Form_TrackSelect->TrackBar;
    // A showing on the long disc leaves the slider at `before`.
    UseDisc(disc5_);
    Form1->MediaPlayer1->SetPosition(MakeTmsf(unsigned(before), 0, 1, 0));
    QCOMPARE(ShowModalAndRun([&] { Form_TrackSelect->Close(); }), mrCancel);
    QCOMPARE(bar->Position(), before);
    QCOMPARE(bar->Max(), 5);

    const testsupport::DiscImage& image = disc == 1 ? disc1_ : disc == 3 ? disc3_ : disc5_;
    UseDisc(image);
    Form1->MediaPlayer1->SetPosition(MakeTmsf(unsigned(current), 0, 2, 10));
    ShowModalAndRun([&] {
        QCOMPARE(bar->Min(), 1);
        QCOMPARE(bar->Max(), disc);
        QCOMPARE(bar->Position(), current);
        // Set from code: no change event, so the tooltip keeps what it had.
        QCOMPARE(bar->Hint(), lastHint_);
        QTest::mouseClick(Form_TrackSelect->Button_TrackSelect, Qt::LeftButton);
    });
    // Closed without a move: the start of the track that was current.
    QCOMPARE(Form1->MediaPlayer1->Position(), MakeTmsf(unsigned(current), 0, 0, 0));
    QCOMPARE(Form1->MediaPlayer1->Error(), mci::Error(0));
}

void TestTrackSelect::noTracksKeepsThePreviousRange() {
    TTrackBar* bar = Form_TrackSelect->TrackBar;
    UseDisc(disc3_);
    Form1->MediaPlayer1->SetPosition(MakeTmsf(2, 0, 0, 0));
    ShowModalAndRun([&] { Form_TrackSelect->Close(); });
    QCOMPARE(bar->Max(), 3);
    QCOMPARE(bar->Position(), 2);

    // An empty drive answers 0 tracks.
    FakeDrive empty(FakeMedium::makeToc({3 * kSecond}), FakeMedium::Tray::ClosedEmpty);
    Form1->MediaPlayer1->Open();
    QVERIFY(Form1->MediaPlayer1->DeviceID() != 0);
    QCOMPARE(Form1->MediaPlayer1->Tracks(), 0u);

    ErrorBoxWatcher boxes;
    bool dialogOnScreenUnderTheBox = true;
    boxes.OnShown([&](QMessageBox*) {
        QWindow* window = Form_TrackSelect->windowHandle();
        dialogOnScreenUnderTheBox = window && window->isVisible();
    });
    const int result = ShowModalAndRun([&] {
        QCOMPARE(boxes.Texts(),
                 QStringList{QStringLiteral("ﾌﾟﾛﾊﾟﾃｨ TTrackBar の範囲を超えています.")});
        QCOMPARE(boxes.Titles(), QStringList{QStringLiteral("Ｑ丸")});
        QCOMPARE(boxes.Boxes().front().icon, int(QMessageBox::Critical));
        QVERIFY(!dialogOnScreenUnderTheBox);
        QCOMPARE(bar->Min(), 1);
        QCOMPARE(bar->Max(), 3);
        QCOMPARE(bar->Position(), 2);
        QVERIFY(Form_TrackSelect->isEnabled());
        QTest::mouseClick(Form_TrackSelect->Button_TrackSelect, Qt::LeftButton);
    });
    QCOMPARE(result, mrCancel);
    // The seek fails on the empty drive without a word: the dialog closes.
    QVERIFY(!Form_TrackSelect->isVisible());
    QCOMPARE(boxes.Count(), 1);
    QVERIFY(Form1->MediaPlayer1->Error() != 0);
    Form1->MediaPlayer1->Close();
}

void TestTrackSelect::trackByteZeroOpensAtOne() {
    TTrackBar* bar = Form_TrackSelect->TrackBar;
    UseDisc(disc3_);
    Form1->MediaPlayer1->SetPosition(MakeTmsf(3, 0, 0, 0));
    ShowModalAndRun([&] { Form_TrackSelect->Close(); });
    QCOMPARE(bar->Position(), 3);

    // A drive that numbers its first track 0 answers a position whose track byte is 0.
    cdaudio::Toc toc = FakeMedium::makeToc({4 * kSecond, 4 * kSecond, 4 * kSecond});
    toc.firstTrack = 0;
    toc.lastTrack = 2;
    for (std::size_t i = 0; i < toc.tracks.size(); ++i)
        toc.tracks[i].number = int(i);
    FakeDrive drive(toc);
    Form1->MediaPlayer1->Open();
    QCOMPARE(Form1->MediaPlayer1->Tracks(), 3u);
    QCOMPARE(mci::TmsfTrack(Form1->MediaPlayer1->Position()), 0u);

    ErrorBoxWatcher boxes;
    ShowModalAndRun([&] {
        QCOMPARE(bar->Max(), 3);
        QCOMPARE(bar->Position(), 1);
        QTest::mouseClick(Form_TrackSelect->Button_TrackSelect, Qt::LeftButton);
    });
    QCOMPARE(boxes.Count(), 0);
    QCOMPARE(Form1->MediaPlayer1->Position(), MakeTmsf(1, 0, 0, 0));
    Form1->MediaPlayer1->Close();
}

void TestTrackSelect::discFromTrackThreeRangesOverItsNumbers() {
    TTrackBar* bar = Form_TrackSelect->TrackBar;
    // A disc whose tracks are numbered 3 to 5 (a rip of a disc's second half, say).
    cdaudio::Toc toc = FakeMedium::makeToc({4 * kSecond, 4 * kSecond, 4 * kSecond});
    toc.firstTrack = 3;
    toc.lastTrack = 5;
    for (std::size_t i = 0; i < toc.tracks.size(); ++i)
        toc.tracks[i].number = int(i) + 3;
    {
        FakeDrive drive(toc);
        Form1->MediaPlayer1->Open();
        QCOMPARE(Form1->MediaPlayer1->Tracks(), 3u);
        ErrorBoxWatcher boxes;
        ShowModalAndRun([&] {
            QCOMPARE(bar->Min(), 3);
            QCOMPARE(bar->Max(), 5);
            QCOMPARE(bar->Position(), 3);
            bar->SetPosition(5);
            QTest::mouseClick(Form_TrackSelect->Button_TrackSelect, Qt::LeftButton);
        });
        QCOMPARE(boxes.Count(), 0);
        QCOMPARE(Form1->MediaPlayer1->Position(), MakeTmsf(5, 0, 0, 0));
        Form1->MediaPlayer1->Close();
    }
    // The next disc starts at 1 again, and so does the range.
    UseDisc(disc3_);
    ShowModalAndRun([&] { Form_TrackSelect->Close(); });
    QCOMPARE(bar->Min(), 1);
    QCOMPARE(bar->Max(), 3);
    Form1->MediaPlayer1->Close();
}

void TestTrackSelect::hintFollowsEveryUserMove_data() {
    QTest::addColumn<int>("from"); // the track playing when the dialog opens, of 5
    QTest::addColumn<QString>("move");
    QTest::addColumn<int>("expected");
    QTest::newRow("Right arrow") << 2 << "Right" << 3;
    QTest::newRow("Left arrow") << 2 << "Left" << 1;
    QTest::newRow("Down arrow") << 2 << "Down" << 3;
    QTest::newRow("Page Down") << 2 << "PageDown" << 3;
    QTest::newRow("Page Up") << 2 << "PageUp" << 1;
    QTest::newRow("End") << 2 << "End" << 5;
    QTest::newRow("Home") << 2 << "Home" << 1;
    QTest::newRow("drag the thumb to 4") << 2 << "drag" << 4;
    QTest::newRow("click the channel right of the thumb") << 2 << "channel" << 3;
    // Moves that leave the slider where it was still notify, so the hint takes the number
    // over from the earlier row's.
    QTest::newRow("Home on the first track") << 1 << "Home" << 1;
    QTest::newRow("End on the last track") << 5 << "End" << 5;
    QTest::newRow("click on the thumb") << 2 << "thumb" << 2;
    QTest::newRow("carried over from the last showing") << 2 << "Right" << 3;
}

void TestTrackSelect::hintFollowsEveryUserMove() {
    QFETCH(int, from);
    QFETCH(QString, move);
    QFETCH(int, expected);
    TTrackBar* bar = Form_TrackSelect->TrackBar;
    UseDisc(disc5_);
    Form1->MediaPlayer1->SetPosition(MakeTmsf(unsigned(from), 0, 5, 0));
    ShowModalAndRun([&] {
        QCOMPARE(bar->Position(), from);
        // Until the user moves the slider it says what it said when the dialog last closed.
        QCOMPARE(bar->Hint(), lastHint_);
        QCOMPARE(bar->toolTip(), lastHint_);
        if (expected == from)
            QVERIFY2(lastHint_ != QString::number(expected), "the row cannot tell a missed move");
        bar->setFocus();
        QTRY_VERIFY(bar->hasFocus());
        QStringList hints; // the hint once each change the user made has been handled
        QObject listening;
        QObject::connect(bar, &QAbstractSlider::valueChanged, &listening, [&] {
            QMetaObject::invokeMethod(
                &listening, [&] { hints << bar->Hint(); }, Qt::QueuedConnection);
        });
        static const QHash<QString, Qt::Key> keys{
            {"Right", Qt::Key_Right}, {"Left", Qt::Key_Left},         {"Down", Qt::Key_Down},
            {"End", Qt::Key_End},     {"PageDown", Qt::Key_PageDown}, {"PageUp", Qt::Key_PageUp},
            {"Home", Qt::Key_Home}};
        if (keys.contains(move)) {
            QTest::keyClick(bar, keys.value(move));
        } else if (move == QLatin1String("drag")) {
            const QPoint start = ThumbAt(bar, 2);
            QTest::mousePress(bar, Qt::LeftButton, {}, start);
            // During the drag the hint follows the thumb.
            QTest::mouseMove(bar, ThumbAt(bar, 3));
            QTRY_COMPARE(bar->Hint(), QStringLiteral("3"));
            QTest::mouseMove(bar, ThumbAt(bar, 4));
            QTRY_COMPARE(bar->Hint(), QStringLiteral("4"));
            QTest::mouseRelease(bar, Qt::LeftButton, {}, ThumbAt(bar, 4));
        } else if (move == QLatin1String("thumb")) {
            QTest::mouseClick(bar, Qt::LeftButton, {}, ThumbAt(bar, from));
        } else {
            QTest::mouseClick(bar, Qt::LeftButton, {},
                              QPoint(bar->width() - 4, ThumbAt(bar, 2).y()));
        }
        QTRY_COMPARE(bar->Position(), expected);
        QTRY_COMPARE(bar->Hint(), QString::number(expected));
        if (expected != from)
            QTRY_COMPARE(hints.isEmpty() ? QString() : hints.last(), QString::number(expected));
        for (const QString& hint : hints) {
            static const QRegularExpression digits(QStringLiteral("^[1-5]$"));
            QVERIFY2(digits.match(hint).hasMatch(), qPrintable(hint));
        }
        // The standard tooltip shows it when the mouse rests on the slider.
        if (move == QLatin1String("End")) {
            // One move, to a spot the pointer is not on (an earlier row leaves it on the
            // slider): the X connection merges moves that come close together, and Qt drops
            // a move that ends where the pointer stood, so no rest would begin.
            const QPoint stand = bar->mapFromGlobal(QCursor::pos());
            QTest::mouseMove(bar, stand == QPoint(20, 5) ? QPoint(21, 6) : QPoint(20, 5));
            QTRY_VERIFY_WITH_TIMEOUT(QToolTip::isVisible(), 3000);
            QCOMPARE(QToolTip::text(), QStringLiteral("5"));
        }
        // Moving back by code changes nothing the user sees in the tooltip.
        bar->SetPosition(2);
        QCOMPARE(bar->Hint(), QString::number(expected));
        bar->SetPosition(expected);
        Form_TrackSelect->Close();
    });
    QCOMPARE(Form1->MediaPlayer1->Position(), MakeTmsf(unsigned(expected), 0, 0, 0));
}

void TestTrackSelect::everyWayToCloseSeeks_data() {
    // The button's click closes the dialog as the form's Close does.
    dialogsteps::AddCloseRows(QStringLiteral("決定"), mrCancel);
}

void TestTrackSelect::everyWayToCloseSeeks() {
    QFETCH(dialogsteps::CloseWay, way);
    QFETCH(int, result);
    if (dialogsteps::ThroughWindowManager(way) && !xdotool::OnX11())
        QSKIP("needs the rig's X server and window manager");
    TForm_TrackSelect* dialog = Form_TrackSelect;
    UseDisc(disc5_);
    Form1->MediaPlayer1->SetPosition(MakeTmsf(2, 0, 4, 0));
    ErrorBoxWatcher boxes;
    int closes = 0;
    const TCloseEvent formClose = dialog->OnClose;
    dialog->OnClose = [&](TObject* sender, TCloseAction& action) {
        ++closes;
        formClose(sender, action);
    };
    const int closed = ShowModalAndRun([&] {
        TTrackBar* bar = dialog->TrackBar;
        bar->setFocus();
        QTest::keyClick(bar, Qt::Key_Right);
        QTest::keyClick(bar, Qt::Key_Right);
        QCOMPARE(bar->Position(), 4);
        dialogsteps::CloseBy(dialog, dialog->Button_TrackSelect, way);
    });
    dialog->OnClose = formClose;
    dialogsteps::CheckClosed(dialog, rescued_, closed, result, boxes.Count());
    QCOMPARE(closes, 1);
    QCOMPARE(Form1->MediaPlayer1->Position(), MakeTmsf(4, 0, 0, 0));
}

void TestTrackSelect::errorInClosingKeepsTheDialogOpen() {
    TForm_TrackSelect* dialog = Form_TrackSelect;
    UseDisc(disc5_);
    Form1->MediaPlayer1->SetPosition(MakeTmsf(3, 0, 4, 0));
    ErrorBoxWatcher boxes;
    bool stillOpenAfterTheBox = false;
    int polls = 0;
    QTimer poll;
    poll.setInterval(200);
    // Ticks would report the missing device too.
    Form1->Timer->SetEnabled(false);
    const int result = ShowModalAndRun([&] {
        // The device goes away under the open dialog: the closing seek raises.
        Form1->MediaPlayer1->Close();
        QTest::mouseClick(dialog->Button_TrackSelect, Qt::LeftButton);
        // Once the box has gone and the dialog's loop runs again, close a second time.
        QObject::connect(&poll, &QTimer::timeout, dialog, [&] {
            if (++polls > 20 || (boxes.Count() == 1 && !ErrorBoxWatcher::Visible() && polls > 2)) {
                poll.stop();
                stillOpenAfterTheBox = dialog->isVisible() && dialog->Modal();
                Form1->MediaPlayer1->Open();
                QTest::mouseClick(dialog->Button_TrackSelect, Qt::LeftButton);
            }
        });
        poll.start();
    });
    poll.stop();
    Form1->Timer->SetEnabled(true);
    QCOMPARE(boxes.Texts(), QStringList{QStringLiteral("MCI ﾃﾞﾊﾞｲｽがありません.")});
    // Over the dialog, not over the player window the dialog disabled.
    QCOMPARE(boxes.Boxes().front().owner, QStringLiteral("Form_TrackSelect"));
    QVERIFY(stillOpenAfterTheBox);
    QCOMPARE(result, mrCancel);
    // The second close ran the closing step again, on the reopened device.
    QCOMPARE(Form1->MediaPlayer1->Position(), MakeTmsf(3, 0, 0, 0));
}

void TestTrackSelect::trackCommandPlaysTheChosenTrack() {
    UseDisc(disc5_);
    testsupport::ToneProbe probe;
    QVERIFY2(probe.isReady(), probe.error().c_str());
    // Playing track 2 when the user clicks "Track".
    QTest::mouseClick(Form1->SpeedButton_Play, Qt::LeftButton);
    Form1->MediaPlayer1->SetPosition(MakeTmsf(2, 0, 0, 0));
    QTest::mouseClick(Form1->SpeedButton_Play, Qt::LeftButton);
    QVERIFY(probe.waitForTrack(2, 5000));
    TLabel* line = Form1->Label_Window;
    QTRY_VERIFY(line->Caption().startsWith(QStringLiteral("Track 2  Time 0:")));

    bool ran = false;
    WhenShown inside(
        Form_TrackSelect,
        [&] {
            ran = true;
            QCOMPARE(Form1->PlayFlag, 0);
            QCOMPARE(Form1->MediaPlayer1->Mode(), mpStopped);
            QVERIFY(probe.waitForSilence(3000));
            QVERIFY(!Form1->isEnabled());
            // The timer ticks on under the dialog: the line shows the track's length.
            line->SetCaption(QStringLiteral("-"));
            QTRY_COMPARE(line->Caption(), QStringLiteral("Track 2  Time 0:20"));
            TTrackBar* bar = Form_TrackSelect->TrackBar;
            QCOMPARE(bar->Position(), 2);
            bar->setFocus();
            QTest::keyClick(bar, Qt::Key_Right);
            QTest::keyClick(bar, Qt::Key_Right);
            QTest::mouseClick(Form_TrackSelect->Button_TrackSelect, Qt::LeftButton);
        },
        Rescue);
    QTest::mouseClick(Form1->SpeedButton_Track, Qt::LeftButton);
    QVERIFY(ran);
    QVERIFY(!Form_TrackSelect->isVisible());
    QVERIFY(Form1->isEnabled());
    QCOMPARE(Form1->PlayFlag, 1);
    QCOMPARE(Form1->MediaPlayer1->Mode(), mpPlaying);
    QVERIFY(probe.waitForTrack(4, 5000));
    // The elapsed time of track 4 from the next tick on.
    static const QRegularExpression elapsed(QStringLiteral("^Track 4  Time 0:([1-9])$"));
    QTRY_VERIFY_WITH_TIMEOUT(elapsed.match(line->Caption()).hasMatch(), 5000);
    QTest::mouseClick(Form1->SpeedButton_Stop, Qt::LeftButton);
}

void TestTrackSelect::laterShowingKeepsPlaceAndFocus() {
    if (!xdotool::OnX11())
        QSKIP("needs the rig's X server and window manager");
    TForm_TrackSelect* dialog = Form_TrackSelect;
    UseDisc(disc5_);
    const QPoint moved(137, 211);
    ShowModalAndRun([&] {
        QTRY_VERIFY(dialog->windowHandle()->frameMargins().top() > 0);
        // The user drags the dialog by its title bar and leaves the focus on the slider.
        QVERIFY(dialog->frameGeometry().topLeft() != moved);
        QVERIFY(xdotool::DragTitleBar(dialog, moved));
        QTRY_COMPARE(dialog->frameGeometry().topLeft(), moved);
        dialog->TrackBar->setFocus();
        QTRY_VERIFY(dialog->TrackBar->hasFocus());
        dialog->close();
    });
    QVERIFY(!rescued_);
    QVERIFY(!dialog->isVisible());
    ShowModalAndRun([&] {
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(dialog->TrackBar));
        // The window manager places a window before it maps and frames it; the program's own
        // placing is done once what the showing queued has run.
        QTRY_VERIFY(dialog->windowHandle()->frameMargins().top() > 0);
        QVERIFY(settle::QueuedWork());
        QCOMPARE(dialog->frameGeometry().topLeft(), moved);
        dialog->close();
    });
}

void TestTrackSelect::placedByTheCompositorOnWayland() {
    if (!compositorshot::OnWeston())
        QSKIP("needs the rig's Wayland compositor");
    TForm_TrackSelect* dialog = Form_TrackSelect;
    UseDisc(disc5_);
    const QRgb skin = qRgb(20, 30, 90);
    const QRgb face = ToQColor(clBtnFace).rgb();
    const QRect output(QPoint(0, 0), dialog->screen()->geometry().size());
    for (int showing = 1; showing <= 2; ++showing) {
        // The face-coloured pixels before the dialog shows: the player's title bar and frame,
        // once the compositor draws the player whole.
        QImage before;
        const auto playerWhole = [&] {
            before = compositorshot::Take();
            return before.isNull() ||
                   compositorshot::Bounds(before, skin).size() == QSize(230, 110);
        };
        if (!QTest::qWaitFor(playerWhole, 10000))
            QFAIL("the compositor never drew the player window whole");
        QVERIFY(!before.isNull());
        ShowModalAndRun([&] {
            // A Wayland client cannot place its windows: it says whose dialog this is, and
            // the compositor places it (GNOME and Plasma centre it over its parent, Weston
            // puts it anywhere on the output).
            QVERIFY(dialog->windowHandle()->transientParent() == Form1->windowHandle());
            QVERIFY(!Form1->isEnabled());
            const QSize frame = dialog->frameGeometry().size();
            // The dialog's face and title bar, once drawn whole: face-coloured pixels new
            // since before.
            QImage shot;
            QRect found;
            const auto drawn = [&] {
                shot = compositorshot::Take();
                if (shot.isNull())
                    return true;
                found = compositorshot::BoundsWhere(shot, [&](QPoint at) {
                    return compositorshot::SameColour(shot.pixel(at), face) &&
                           !compositorshot::SameColour(before.pixel(at), face);
                });
                return found.size() == frame;
            };
            if (!QTest::qWaitFor(drawn, 10000))
                QFAIL(qPrintable(QStringLiteral("the compositor drew %1 x %2 of the %3 x %4 dialog")
                                     .arg(found.width())
                                     .arg(found.height())
                                     .arg(frame.width())
                                     .arg(frame.height())));
            QVERIFY(!shot.isNull());
            QVERIFY(output.contains(found));
            dialog->close();
        });
        QVERIFY(!rescued_);
        QVERIFY(Form1->isEnabled());
    }
}

QMARU_TEST_MAIN(TestTrackSelect)
#include "tst_trackselect.moc"
