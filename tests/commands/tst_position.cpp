// The position the status line is drawn from against what the sink has played, on whichever
// sound server the rig runs (PulseAudio, or PipeWire through pipewire-pulse): each track carries
// its tone for its first seconds only, so the tone's start and end heard on the sink's monitor
// mark the moments the sink has played 0 s and kToneSeconds of the track.

#include "DiscImage.h"
#include "ErrorBoxWatcher.h"
#include "PlayerDriver.h"
#include "PlayerStartUp.h"
#include "TestMain.h"
#include "ToneEdges.h"
#include "ToneProbe.h"
#include "WhenShown.h"
#include "forms/Unit1.h"
#include "forms/Unit3.h"
#include "framework/TButton.h"
#include "framework/TMediaPlayer.h"
#include "framework/TSpeedButton.h"
#include "framework/TTrackBar.h"
#include "mci/TimeFormat.h"

#include <QTemporaryDir>
#include <cmath>
#include <memory>

using namespace playerdriver;
using testsupport::DiscImage;
using testsupport::ToneProbe;

namespace {

constexpr double kToneSeconds = 2.0;
// How far the shown position may be from what has been heard.
constexpr double kBound = 0.25;

DiscImage::Layout ToneThenSilence() {
    DiscImage::Layout layout;
    layout.lengths = QStringList{"0:06", "0:06", "0:06", "0:06"};
    layout.toneSeconds = kToneSeconds;
    return layout;
}

// Form1's position in seconds into its track, frames included.
double ShownSeconds(unsigned* track = nullptr) {
    const std::uint32_t tmsf = Form1->MediaPlayer1->Position();
    if (track)
        *track = mci::TmsfTrack(tmsf);
    return mci::TmsfMinute(tmsf) * 60.0 + mci::TmsfSecond(tmsf) +
           mci::TmsfFrame(tmsf) / double(mci::kFramesPerSecond);
}

} // namespace

class TestPosition : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void shownPositionFollowsTheSink_data();
    void shownPositionFollowsTheSink();

private:
    void SeekThroughTheTrackDialog(int track);

    DiscImage disc_{ToneThenSilence(), QStringLiteral("edges")};
    QTemporaryDir folder_;
    std::unique_ptr<ToneProbe> probe_;
};

void TestPosition::initTestCase() {
    if (qEnvironmentVariableIsEmpty("PULSE_SERVER"))
        QSKIP("needs the test rig's sound server (tests/rig/with-rig)");
    QVERIFY2(disc_.isValid(), qPrintable(disc_.error()));
    probe_ = std::make_unique<ToneProbe>();
    QVERIFY2(probe_->isReady(), probe_->error().c_str());
    StartPlayerOn(folder_.path(), disc_.cuePath());
}

void TestPosition::init() {
    Click(Form1->SpeedButton_Stop);
    Form1->MediaPlayer1->SetPosition(1);
    QVERIFY(probe_->waitForSilence(3000).has_value());
}

void TestPosition::cleanupTestCase() {
    if (Form1)
        Click(Form1->SpeedButton_Stop);
}

void TestPosition::SeekThroughTheTrackDialog(int track) {
    WhenShown inside(
        Form_TrackSelect,
        [&] {
            Form_TrackSelect->TrackBar->SetPosition(track);
            QTest::mouseClick(Form_TrackSelect->Button_TrackSelect, Qt::LeftButton);
        },
        [] { Form_TrackSelect->SetModalResult(mrCancel); });
    Click(Form1->SpeedButton_Track);
    QVERIFY(inside.Ran());
}

void TestPosition::shownPositionFollowsTheSink_data() {
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("track");
    QTest::newRow("at the start of play") << "play" << 1;
    QTest::newRow("after Next while playing") << "next" << 2;
    QTest::newRow("after a seek through the Track dialog while playing") << "dialog" << 3;
    QTest::newRow("after Next again, a second stream on the same connection") << "next twice" << 3;
}

void TestPosition::shownPositionFollowsTheSink() {
    QFETCH(QString, how);
    QFETCH(int, track);
    ErrorBoxWatcher boxes;
    Click(Form1->SpeedButton_Play);
    if (how != QLatin1String("play")) {
        // Into the silence after track 1's tone, so the new track's tone starts a new sound.
        QVERIFY(probe_->waitForTrack(1, 3000).has_value());
        QTest::qWait(int(kToneSeconds * 1000) + 300);
        if (how == QLatin1String("next"))
            Click(Form1->SpeedButton_Next);
        else if (how == QLatin1String("next twice")) {
            Click(Form1->SpeedButton_Next);
            QVERIFY(probe_->waitForTrack(2, 3000).has_value());
            QTest::qWait(200);
            Click(Form1->SpeedButton_Next);
        } else
            SeekThroughTheTrackDialog(track);
    }
    QCOMPARE(Form1->MediaPlayer1->Mode(), mpPlaying);
    // The ticks run between the listening windows.
    unsigned shownTrack = 0;
    const testsupport::ToneEdges edges = testsupport::ListenForToneEdges(
        *probe_, track, 8000, [&] { return ShownSeconds(&shownTrack); },
        [] { QCoreApplication::processEvents(); });
    QVERIFY2(!std::isnan(edges.start), "the track's tone was never heard");
    QVERIFY2(!std::isnan(edges.end), "the track's tone never ended");
    QCOMPARE(shownTrack, unsigned(track));
    const QString shown = QStringLiteral("shown %1 s as the tone began, %2 s as it ended")
                              .arg(edges.start, 0, 'f', 3)
                              .arg(edges.end, 0, 'f', 3);
    qInfo("%s", qPrintable(shown));
    QVERIFY2(std::abs(edges.start) <= kBound, qPrintable(shown));
    QVERIFY2(std::abs(edges.end - kToneSeconds) <= kBound, qPrintable(shown));
    QCOMPARE(boxes.Count(), 0);
}

QMARU_TEST_MAIN(TestPosition)
#include "tst_position.moc"
