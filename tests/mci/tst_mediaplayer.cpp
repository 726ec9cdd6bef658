// TMediaPlayer as the program uses it, on the real CD audio driver with generated disc images,
// heard on the rig's sink: track n plays the tone 300 + 100 n Hz. With $QMARU_TEST_MEDIUM=drive
// the images are played from the simulated drive.

#include "DiscImage.h"
#include "RigProbe.h"
#include "ScopedEnv.h"
#include "TestMain.h"
#include "TestMedium.h"
#include "ToneAnalysis.h"
#include "ToneProbe.h"
#include "cdaudio/OpenMedium.h"
#include "framework/Exception.h"
#include "framework/Strings.h"
#include "framework/TMediaPlayer.h"
#include "mci/Mci.h"
#include "mci/NotifyEvent.h"
#include "mci/TimeFormat.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <memory>
#include <optional>

using namespace mci;
using testsupport::DiscImage;
using testsupport::ToneAnalysis;
using testsupport::ToneProbe;

namespace {

// A CD holds 75 frames to the second, so limits against FramesInto() can be written in seconds: 2
// * kSecond is 150 frames, and kSecond / 2 rounds down to 37.
constexpr int kSecond = 75; // frames

// Frames into its track of a TMSF position.
int FramesInto(std::uint32_t tmsf) {
    // The track number drops out of the result, so two results can be compared only when both
    // positions lie in the same track. Where playback may have moved on, check TmsfTrack() as
    // well.
    return int(TmsfToFrames(tmsf));
}

// Readable form for failure messages, with seconds and frames padded to two digits: track 3 at 0
// min, 2 s, 40 frames gives "3 0:02.40".
QString Tmsf(std::uint32_t v) {
    return QStringLiteral("%1 %2:%3.%4")
        .arg(TmsfTrack(v))
        .arg(TmsfMinute(v))
        .arg(TmsfSecond(v), 2, 10, QChar(u'0'))
        .arg(TmsfFrame(v), 2, 10, QChar(u'0'));
}

// The message of the EMCIDeviceError the call raises; nullopt if it raises nothing.
std::optional<QString> Raised(const std::function<void()>& call) {
    // Only EMCIDeviceError is caught; an exception of another type passes through to the caller.
    // An error with an empty message still gives a set optional, so it stays distinct from nothing
    // raised.
    try {
        call();
    } catch (const EMCIDeviceError& error) {
        return error.Message();
    }
    return std::nullopt;
}

// Whether the device table still knows the id.
bool DeviceExists(DeviceId id) {
    // Asks for the mode merely as a probe. A result other than MCIERR_INVALID_DEVICE_ID counts as
    // existing, so a device that is open but fails the query for another reason is still reported
    // as there.
    Params params;
    params.item = MCI_STATUS_MODE;
    return SendCommand(id, Command::Status, MCI_WAIT | MCI_STATUS_ITEM, params) !=
           MCIERR_INVALID_DEVICE_ID;
}

// A generated disc, named by QMARU_CDROM while this lives (the image, or the drive holding it),
// and a media player on it.
class Disc {
public:
    // image_ has to be declared before env_: its cue path is needed to build env_, and members are
    // destroyed in reverse, so the variable's scope ends before the image goes away.
    explicit Disc(const DiscImage::Layout& layout)
        : image_(layout)
        , env_("QMARU_CDROM", testmedium::Insert(image_.cuePath()).toLocal8Bit()) {}
    explicit Disc(const QStringList& lengths)
        : Disc(DiscImage::Layout{lengths, 0, 0, -1, {}}) {}

    const DiscImage& Image() const { return image_; }

    // The player the program makes: a CD audio device, opened.
    std::unique_ptr<TMediaPlayer> Open() {
        // The device type is set before Open(), which then opens whatever QMARU_CDROM names at
        // that moment. If Open() raises, the unique_ptr frees the player. Tests declare the Disc
        // before the player, so the player is destroyed while the image still exists.
        auto player = std::make_unique<TMediaPlayer>(nullptr);
        player->SetDeviceType(dtCDAudio);
        player->SetAutoRewind(false);
        player->Open();
        return player;
    }

private:
    DiscImage image_;
    ScopedEnv env_;
};

// Records the completion notices a device posts to it.
class NoticeLog : public QObject {
public:
    // MCI_NOTIFY_ codes in order of arrival, one entry per notice. Duplicates are kept, so a
    // device that reports the same play twice shows up as a longer list.
    QList<std::uint32_t> notices;

protected:
    bool event(QEvent* event) override {
        // The cast below is valid only because other event types are turned away here. Notices are
        // posted, so they arrive only while events are processed, which the QTRY_ macros do as
        // they wait.
        if (event->type() != NotifyEvent::EventType())
            return QObject::event(event);
        notices << static_cast<NotifyEvent*>(event)->Status();
        return true;
    }
};

using Operation = std::function<void(TMediaPlayer&)>;

// The calls that must raise an error when no device is open, keyed by name. The name travels as
// test data and withoutDevice() looks the call up again, so an entry added here gets its test rows
// without further changes. The map is built once, on first use.
const QMap<QString, Operation>& NeedDevice() {
    static const QMap<QString, Operation> operations{
        {QStringLiteral("Play"),
         [](TMediaPlayer& p) {
             p.Play();
         }},
        {QStringLiteral("Stop"),
         [](TMediaPlayer& p) {
             p.Stop();
         }},
        {QStringLiteral("Next"),
         [](TMediaPlayer& p) {
             p.Next();
         }},
        {QStringLiteral("Previous"),
         [](TMediaPlayer& p) {
             p.Previous();
         }},
        {QStringLiteral("Eject"),
         [](TMediaPlayer& p) {
             p.Eject();
         }},
        {QStringLiteral("SetPosition"),
         [](TMediaPlayer& p) {
             p.SetPosition(3);
         }},
        {QStringLiteral("Tracks"),
         [](TMediaPlayer& p) {
             p.Tracks();
         }},
        {QStringLiteral("TrackLength"),
         [](TMediaPlayer& p) {
             p.TrackLength(1);
         }},
        {QStringLiteral("Length"),
         [](TMediaPlayer& p) {
             p.Length();
         }},
    };
    return operations;
}

} // namespace

// QTest runs the private slots in the order of their declaration, initTestCase() first, and runs a
// test once for each row its _data partner adds. Playback happens in real time, so the tests wait
// with timeouts and compare positions as bounds where the disc is turning.
class TestMediaPlayer : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();

    void withoutDevice_data();
    void withoutDevice();
    void queriesWithoutDevice();

    void openFails_data();
    void openFails();
    void failedOpenClosesTheOldDevice();
    void openTwice();
    void openSetsUp();
    void load_data();
    void load();

    void next_data();
    void next();
    void previous_data();
    void previous();

    void playWhilePlaying();
    void stopThenResume();
    void seekThenPlay();
    void playsToTheEnd();
    void positionsAndLengths();
    void ejectImage();
    void noSoundServer();
    void closesOnDestruction();
    void playNotices();

private:
    // The tone of `track` dominates what the sink plays now.
    bool Hears(int track) { return probe_->waitForTrack(track, 3000).has_value(); }
    // Shared by the tests, so sound left running by one would be heard by the next. A test that
    // leaves a play going therefore ends with Stop(), or lets its player close the device.
    std::unique_ptr<ToneProbe> probe_;
};

void TestMediaPlayer::initTestCase() {
    // Runs once before the other tests, which use probe_ without a null check and so depend on its
    // being set here.
    QMARU_LISTEN_TO_RIG_SINK(probe_);
}

void TestMediaPlayer::withoutDevice_data() {
    QTest::addColumn<QString>("operation");
    QTest::addColumn<bool>("closedBefore"); // a device was open and closed, or never one
    // Two rows for each operation: the nine in the map make 18.
    for (const QString& name : NeedDevice().keys()) {
        QTest::addRow("%s, never open", qPrintable(name)) << name << false;
        QTest::addRow("%s, after Close", qPrintable(name)) << name << true;
    }
}

void TestMediaPlayer::withoutDevice() {
    QFETCH(QString, operation);
    QFETCH(bool, closedBefore);
    // A playable disc is present in both cases, so an error can only come from the device not
    // being open, not from a missing medium.
    Disc disc(QStringList{"2", "2", "2"});
    QVERIFY2(disc.Image().isValid(), qPrintable(disc.Image().error()));
    std::unique_ptr<TMediaPlayer> player;
    if (closedBefore) {
        player = disc.Open();
        // Taken before Close(), which resets DeviceID() to 0; the old id is then used to ask the
        // device table itself.
        const DeviceId id = player->DeviceID();
        player->Close();
        QCOMPARE(player->DeviceID(), DeviceId(0));
        QVERIFY(!DeviceExists(id));
    } else {
        player = std::make_unique<TMediaPlayer>(nullptr);
        player->SetDeviceType(dtCDAudio);
    }
    // Starting from 0 gives the same check after the operation its meaning: nothing was recorded
    // in between.
    QCOMPARE(player->Error(), Error(0));

    TMediaPlayer& p = *player;
    // A missing exception becomes a visible text, so the comparison below fails with a readable
    // message instead of dereferencing an empty optional.
    const QString message =
        Raised([&] { NeedDevice()[operation](p); }).value_or(QStringLiteral("(nothing raised)"));
    QCOMPARE(message, Strings::NoMCIDevice());
    // The literal is compared as well as the constant, so that a changed constant does not pass
    // unnoticed.
    QCOMPARE(message, QStringLiteral("MCI ﾃﾞﾊﾞｲｽがありません"));
    // Sent to no device, not even to id 0 (that would record an invalid id).
    QCOMPARE(player->Error(), Error(0));
    QCOMPARE(player->DeviceID(), DeviceId(0));
    QVERIFY(probe_->silent(200));
}

void TestMediaPlayer::queriesWithoutDevice() {
    // The counterpart of withoutDevice(): these calls raise nothing without a device. Close() has
    // nothing to send, while Position(), SetTimeFormat() and Mode() do not stop at the missing
    // device.
    TMediaPlayer player(nullptr);
    player.SetDeviceType(dtCDAudio);

    QCOMPARE(Raised([&] { player.Close(); }), std::nullopt);
    QCOMPARE(player.Error(), Error(0)); // nothing sent

    // Starts at 1 so that the 0 checked below must have come from Position(). mode is preset to
    // mpPlaying for the same reason.
    std::uint32_t position = 1;
    QCOMPARE(Raised([&] { position = player.Position(); }), std::nullopt);
    QCOMPARE(position, 0u);
    QCOMPARE(player.Error(), MCIERR_INVALID_DEVICE_ID); // sent regardless

    TMPModes mode = mpPlaying;
    player.SetTimeFormat(tfTMSF);
    QCOMPARE(player.Error(), MCIERR_INVALID_DEVICE_ID);
    QCOMPARE(Raised([&] { mode = player.Mode(); }), std::nullopt);
    QCOMPARE(mode, mpNotReady);
    // The number behind the enumerator is pinned here, as are 1 for mpStopped, 2 for mpPlaying and
    // 6 for mpOpen in later tests. Reordering the enum would break them.
    QCOMPARE(int(mode), 0);
    QCOMPARE(player.DeviceID(), DeviceId(0));
}

void TestMediaPlayer::openFails_data() {
    QTest::addColumn<QString>(
        "cueText"); // what QMARU_CDROM names; "-": unset; "two sheets": a folder
    QTest::newRow("no QMARU_CDROM, no drive") << QStringLiteral("-");
    QTest::newRow("damaged image") << QStringLiteral("REM nothing here\nTRACK 1 AUDIO\n");
    QTest::newRow("image of no tracks") << QStringLiteral("REM an empty sheet\n");
    // With a null text the variable still names bad.cue, but the file is never written.
    QTest::newRow("no such file") << QString();
    QTest::newRow("a folder of two sheets") << QStringLiteral("two sheets");
}

void TestMediaPlayer::openFails() {
    QFETCH(QString, cueText);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QString path = dir.filePath(QStringLiteral("bad.cue"));
    // Stays empty for the "-" row only, which is how the checks further down tell an unset
    // variable from one that names a bad path.
    std::optional<QByteArray> cdrom;
    if (cueText == QStringLiteral("two sheets")) {
        for (const QString& sheet : {QStringLiteral("one.cue"), QStringLiteral("two.cue")}) {
            QFile file(dir.filePath(sheet));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("FILE \"disc.bin\" BINARY\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n");
        }
        path = dir.path();
        cdrom = path.toLocal8Bit();
    } else if (cueText != QStringLiteral("-")) {
        cdrom = path.toLocal8Bit();
        if (!cueText.isEmpty()) {
            // The file lives only in this block, so it is closed and its content written out
            // before the driver reads the path.
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(cueText.toUtf8());
        }
    }
    const ScopedEnv env("QMARU_CDROM", cdrom);
    std::string driverText;
    // Opening the medium directly yields the driver's own text, which serves as the expected
    // message below. On a machine where this succeeds there is no failure to test, so the row is
    // skipped.
    if (cdaudio::openMedium({}, &driverText))
        QSKIP("this machine has a CD drive or opens the file");
    QVERIFY(!driverText.empty());

    TMediaPlayer player(nullptr);
    player.SetDeviceType(dtCDAudio);
    const QString message =
        Raised([&] { player.Open(); }).value_or(QStringLiteral("(nothing raised)"));
    // The driver's text must reach the exception unchanged, and it has to name what the user can
    // act on: the variable when it is unset, otherwise the path it holds.
    QCOMPARE(message, QString::fromStdString(driverText));
    if (!cdrom)
        QVERIFY2(message.contains(QStringLiteral("QMARU_CDROM")), qPrintable(message));
    else
        QVERIFY2(message.contains(path), qPrintable(message));
    QVERIFY(player.Error() != 0);
    // The same text can also be had from the error code, so callers that look only at Error()
    // learn as much as those that catch the exception.
    QCOMPARE(ErrorString(player.Error()).value_or(QString()), message);
    QCOMPARE(player.DeviceID(), DeviceId(0));
    QCOMPARE(Raised([&] { player.Tracks(); }).value_or(QString()), Strings::NoMCIDevice());
}

void TestMediaPlayer::failedOpenClosesTheOldDevice() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    auto disc = std::make_unique<Disc>(QStringList{"2"});
    QVERIFY2(disc->Image().isValid(), qPrintable(disc->Image().error()));
    auto player = disc->Open();
    const DeviceId first = player->DeviceID();
    QVERIFY(first != 0);

    // Declared after disc and so destroyed before it, which keeps the two settings of QMARU_CDROM
    // properly nested.
    const ScopedEnv gone("QMARU_CDROM", dir.filePath(QStringLiteral("gone.cue")).toLocal8Bit());
    // Open() gives up the old device before trying the new one, so a failure leaves the player
    // with none. Load() behaves differently: there a failure keeps the old device.
    QVERIFY(Raised([&] { player->Open(); }));
    QCOMPARE(player->DeviceID(), DeviceId(0));
    QVERIFY(!DeviceExists(first));
}

void TestMediaPlayer::openTwice() {
    Disc disc(QStringList{"2", "2"});
    QVERIFY2(disc.Image().isValid(), qPrintable(disc.Image().error()));
    auto player = disc.Open();
    const DeviceId first = player->DeviceID();
    QVERIFY(first != 0);
    // Moves off the start, so that the position of track 1 read after the second Open() cannot be
    // a leftover of the first device.
    player->SetPosition(2);

    player->Open();
    const DeviceId second = player->DeviceID();
    QVERIFY(second != 0);
    QVERIFY(second != first);
    QVERIFY(!DeviceExists(first)); // closed before the new one was opened
    QVERIFY(DeviceExists(second));
    QCOMPARE(player->Position(), MakeTmsf(1, 0, 0, 0)); // a fresh device
    QCOMPARE(player->Error(), Error(0));
}

void TestMediaPlayer::openSetsUp() {
    Disc disc(QStringList{"2", "3"});
    QVERIFY2(disc.Image().isValid(), qPrintable(disc.Image().error()));
    auto player = disc.Open();
    QVERIFY(player->DeviceID() != 0);
    QCOMPARE(player->Error(), Error(0));
    QCOMPARE(player->TimeFormat(), tfTMSF);
    QCOMPARE(player->CanEject(), true); // an image can eject, and so can the drive
    // Asks the device directly instead of through the player, whose TimeFormat() could be right
    // while the device was still using another format.
    Params params;
    params.item = MCI_STATUS_TIME_FORMAT;
    QCOMPARE(SendCommand(player->DeviceID(), Command::Status, MCI_WAIT | MCI_STATUS_ITEM, params),
             Error(0));
    QCOMPARE(params.returnValue, MCI_FORMAT_TMSF); // set on the device, not only remembered
    QCOMPARE(player->Mode(), mpStopped);
    QCOMPARE(int(player->Mode()), 1);
    QCOMPARE(player->Position(), MakeTmsf(1, 0, 0, 0));
    QCOMPARE(player->Tracks(), 2u);
}

void TestMediaPlayer::load_data() {
    QTest::addColumn<QString>("given"); // "disc", "folder", or what the name is made to be
    QTest::addColumn<bool>("deviceOpen");
    // The fragments are matched against the driver's message, so rewording it means changing these
    // rows.
    QTest::addColumn<QString>("failure"); // empty: it opens; else a part of the text raised
    QTest::newRow("a disc") << "disc" << true << QString();
    QTest::newRow("a disc, no device open") << "disc" << false << QString();
    QTest::newRow("its folder") << "folder" << true << QString();
    QTest::newRow("a folder of one FLAC with its sheet inside")
        << "flac folder" << true << QString();
    QTest::newRow("no such file") << "missing" << true << "no such drive or file";
    QTest::newRow("no such file, no device open") << "missing" << false << "no such drive or file";
    QTest::newRow("a damaged sheet") << "damaged" << true << "damaged.cue";
    QTest::newRow("a folder of two sheets") << "two sheets" << true << "several cue sheets";
    QTest::newRow("a folder of none") << "no sheet" << true << "no cue sheet";
}

void TestMediaPlayer::load() {
    QFETCH(QString, given);
    QFETCH(bool, deviceOpen);
    QFETCH(QString, failure);
    // Three tracks here and two on the disc to be loaded, so Tracks() tells which one is in: 3
    // after a failed load, 2 after a successful one.
    Disc old(QStringList{"4", "4", "4"});
    QVERIFY2(old.Image().isValid(), qPrintable(old.Image().error()));
    // Handed over as a file, never through the drive: that is what the desktop gives.
    const DiscImage other(QStringList{"4", "4"});
    QVERIFY2(other.isValid(), qPrintable(other.error()));
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // The default path is right as it stands for "missing", where nothing is created, and for the
    // folder rows, where the directory is made further down. The other rows replace it.
    QString name = dir.filePath(given);
    if (given == QStringLiteral("disc"))
        name = other.cuePath();
    else if (given == QStringLiteral("folder"))
        name = other.dirPath();
    else if (given == QStringLiteral("flac folder")) {
        DiscImage::Layout layout;
        layout.lengths = {"4", "4"};
        layout.options = {"--rip", "one", "--rip-embed", "block"};
        // The rip goes away at the end of this block, so its FLAC is copied into the folder under
        // test, and under another name.
        const DiscImage rip(layout);
        QVERIFY2(rip.isValid(), qPrintable(rip.error()));
        QVERIFY(QDir(dir.path()).mkdir(given));
        QVERIFY(QFile::copy(rip.dirPath() + QStringLiteral("/disc.flac"),
                            QDir(name).filePath(QStringLiteral("album.flac"))));
    } else if (given == QStringLiteral("damaged")) {
        name = dir.filePath(QStringLiteral("damaged.cue"));
        QFile file(name);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("FILE \"none.bin\" BINARY\nTRACK 1 AUDIO\n");
    } else if (given != QStringLiteral("missing")) {
        QVERIFY(QDir(dir.path()).mkdir(given));
        // The loop condition also tests the row: "two sheets" gets the empty files disc0.cue and
        // disc1.cue, while "no sheet" skips the loop and keeps an empty folder.
        for (int i = 0; given == QStringLiteral("two sheets") && i < 2; ++i) {
            QFile sheet(QDir(name).filePath(QStringLiteral("disc%1.cue").arg(i)));
            QVERIFY(sheet.open(QIODevice::WriteOnly));
        }
    }

    std::unique_ptr<TMediaPlayer> player;
    if (deviceOpen) {
        player = old.Open();
        // Playing track 3 before the load makes both outcomes audible: after a failure tone 3 must
        // go on, after a success it must stop.
        player->SetPosition(3);
        player->Play();
        QVERIFY(Hears(3));
    } else {
        player = std::make_unique<TMediaPlayer>(nullptr);
        player->SetDeviceType(dtCDAudio);
        player->SetAutoRewind(false);
    }
    // This is 0 in the rows without an open device, so the comparison after a failure then checks
    // that no device was left behind.
    const DeviceId id = player->DeviceID();

    const std::optional<QString> raised = Raised([&] { player->Load(name); });
    if (!failure.isEmpty()) {
        // The message has to give the reason and also the name handed over. Testing raised first
        // keeps the following lines from dereferencing an empty optional.
        QVERIFY2(raised && raised->contains(failure), qPrintable(raised.value_or("(nothing)")));
        QVERIFY2(raised->contains(name), qPrintable(*raised));
        QCOMPARE(player->DeviceID(), id);
        // A name that failed to load is not remembered.
        QCOMPARE(player->FileName(), QString());
        if (deviceOpen) {
            // The old disc plays on where it was.
            QCOMPARE(player->Mode(), mpPlaying);
            QCOMPARE(player->Tracks(), 3u);
            QVERIFY(Hears(3));
            player->Stop();
        }
        return;
    }
    QVERIFY2(!raised, qPrintable(raised.value_or(QString())));
    QVERIFY(player->DeviceID() != 0);
    QCOMPARE(player->FileName(), name);
    // As a disc swapped in the drive: stopped at the new disc's start, silent.
    QCOMPARE(player->Mode(), mpStopped);
    QVERIFY(probe_->waitForSilence(1000));
    QCOMPARE(player->TimeFormat(), tfTMSF);
    QCOMPARE(player->Position(), MakeTmsf(1, 0, 0, 0));
    QCOMPARE(player->Tracks(), 2u);
    QCOMPARE(player->CanEject(), true);
    player->Play();
    QVERIFY(Hears(1));
    player->Stop();
}

void TestMediaPlayer::next_data() {
    QTest::addColumn<QStringList>("lengths");
    QTest::addColumn<quint32>("from");
    QTest::addColumn<bool>("playing");
    QTest::addColumn<int>("target");
    const QStringList three{"4", "4", "4"};
    QTest::newRow("stopped, k < N") << three << MakeTmsf(1, 0, 1, 0) << false << 2;
    QTest::newRow("stopped, k < N at its start") << three << MakeTmsf(2, 0, 0, 0) << false << 3;
    // N is 3 here. Next() on the last track does not wrap round to track 1 but goes back to the
    // start of track 3.
    QTest::newRow("stopped, k = N: to its start") << three << MakeTmsf(3, 0, 2, 0) << false << 3;
    QTest::newRow("playing, k < N") << three << MakeTmsf(1, 0, 1, 0) << true << 2;
    QTest::newRow("playing, k = N starts again") << three << MakeTmsf(3, 0, 2, 0) << true << 3;
    QTest::newRow("one track, stopped") << QStringList{"4"} << MakeTmsf(1, 0, 2, 0) << false << 1;
    QTest::newRow("one track, playing") << QStringList{"4"} << MakeTmsf(1, 0, 2, 0) << true << 1;
}

void TestMediaPlayer::next() {
    QFETCH(QStringList, lengths);
    QFETCH(quint32, from);
    QFETCH(bool, playing);
    QFETCH(int, target);
    Disc disc(lengths);
    QVERIFY2(disc.Image().isValid(), qPrintable(disc.Image().error()));
    auto player = disc.Open();
    player->SetPosition(from);
    QCOMPARE(player->Error(), Error(0));
    if (playing) {
        player->Play();
        QCOMPARE(player->Error(), Error(0));
        // Waits until the starting track is really heard, so that the tone found after Next()
        // shows a change and not a play that was still starting up.
        QVERIFY(Hears(int(TmsfTrack(from))));
    }

    player->Next();
    QCOMPARE(player->Error(), Error(0));
    // Read once and kept: the disc may be turning, and a second call could return a later position
    // than the one being checked.
    const std::uint32_t at = player->Position();
    QCOMPARE(int(TmsfTrack(at)), target);
    if (playing) {
        QCOMPARE(player->Mode(), mpPlaying);
        QVERIFY2(FramesInto(at) < kSecond, qPrintable(Tmsf(at))); // from the target's start
        QVERIFY(Hears(target));
        // Hears() is satisfied once the tone has come up; this listens again to confirm that the
        // target is what keeps playing.
        QCOMPARE(probe_->dominantTrack(300), target);
        QCOMPARE(int(TmsfTrack(player->Position())), target);
        // The start position served this one play: a later Play plays on.
        QTRY_VERIFY_WITH_TIMEOUT(FramesInto(player->Position()) > kSecond / 2, 3000);
        const std::uint32_t later = player->Position();
        player->Play();
        QVERIFY2(FramesInto(player->Position()) >= FramesInto(later),
                 qPrintable(Tmsf(player->Position())));
    } else {
        QCOMPARE(player->Mode(), mpStopped);
        QCOMPARE(at, MakeTmsf(unsigned(target), 0, 0, 0));
        QVERIFY(probe_->silent(300));
    }
    player->Stop();
}

void TestMediaPlayer::previous_data() {
    QTest::addColumn<quint32>("from"); // on a disc of three 4 s tracks
    QTest::addColumn<bool>("playing");
    QTest::addColumn<int>("target");
    QTest::newRow("stopped, k = 1 inside") << MakeTmsf(1, 0, 2, 0) << false << 1;
    QTest::newRow("stopped, k = 1 at its start") << MakeTmsf(1, 0, 0, 0) << false << 1;
    // The limit lies at exactly one second. At 75 frames into track 2 Previous() returns to the
    // start of track 2; the row below with 74 frames goes to track 1 instead. Track 1 has nothing
    // before it and returns to its own start.
    QTest::newRow("stopped, k = 2 at 1 s") << MakeTmsf(2, 0, 1, 0) << false << 2;
    QTest::newRow("stopped, k = 3 at 2.5 s") << MakeTmsf(3, 0, 2, 40) << false << 3;
    // A bare track number has zeros for minute, second and frame. It means the start of track 3,
    // which is inside the first second, so the target is track 2.
    QTest::newRow("stopped, k = 3 right after a seek to it") << quint32(3) << false << 2;
    QTest::newRow("stopped, k = 2 at 0.99 s") << MakeTmsf(2, 0, 0, 74) << false << 1;
    QTest::newRow("playing, first second of 2") << MakeTmsf(2, 0, 0, 0) << true << 1;
    QTest::newRow("playing, later in 2") << MakeTmsf(2, 0, 2, 0) << true << 2;
    QTest::newRow("playing, later in 1") << MakeTmsf(1, 0, 2, 0) << true << 1;
}

void TestMediaPlayer::previous() {
    QFETCH(quint32, from);
    QFETCH(bool, playing);
    QFETCH(int, target);
    Disc disc(QStringList{"4", "4", "4"});
    QVERIFY2(disc.Image().isValid(), qPrintable(disc.Image().error()));
    auto player = disc.Open();
    player->SetPosition(from);
    QCOMPARE(player->Error(), Error(0));
    if (playing) {
        player->Play(); // Previous follows at once: still within the first second
        // Only the mode is checked, not the tone: Hears() may take up to 3 s, and by then the play
        // could have left the first second that one of the rows depends on.
        QCOMPARE(player->Mode(), mpPlaying);
    }

    player->Previous();
    QCOMPARE(player->Error(), Error(0));
    const std::uint32_t at = player->Position();
    QCOMPARE(int(TmsfTrack(at)), target);
    if (playing) {
        QCOMPARE(player->Mode(), mpPlaying);
        QVERIFY2(FramesInto(at) < kSecond, qPrintable(Tmsf(at)));
        QVERIFY(Hears(target));
        QCOMPARE(probe_->dominantTrack(300), target);
    } else {
        QCOMPARE(player->Mode(), mpStopped);
        QCOMPARE(at, MakeTmsf(unsigned(target), 0, 0, 0));
        QVERIFY(probe_->silent(300));
    }
    player->Stop();
}

void TestMediaPlayer::playWhilePlaying() {
    Disc disc(QStringList{"8", "4"});
    QVERIFY2(disc.Image().isValid(), qPrintable(disc.Image().error()));
    auto player = disc.Open();
    player->Play();
    QVERIFY(Hears(1));
    // Past 150 frames, a Play() that wrongly began the track again would report a position far
    // below this one.
    QTRY_VERIFY_WITH_TIMEOUT(FramesInto(player->Position()) > 2 * kSecond, 5000);
    const std::uint32_t before = player->Position();

    player->Play();
    QCOMPARE(player->Error(), Error(0));
    QCOMPARE(player->Mode(), mpPlaying);
    const std::uint32_t after = player->Position();
    QCOMPARE(TmsfTrack(after), 1u);
    QVERIFY2(FramesInto(after) >= FramesInto(before), qPrintable(Tmsf(after)));
    QCOMPARE(probe_->dominantTrack(300), 1);
    // An unchanged position would also satisfy the checks above, so this makes sure that the play
    // is still advancing.
    QTRY_VERIFY_WITH_TIMEOUT(FramesInto(player->Position()) > FramesInto(after), 3000);
    QCOMPARE(TmsfTrack(player->Position()), 1u);
    player->Stop();
}

void TestMediaPlayer::stopThenResume() {
    Disc disc(QStringList{"2", "8"});
    QVERIFY2(disc.Image().isValid(), qPrintable(disc.Image().error()));
    auto player = disc.Open();
    player->SetPosition(2);
    player->Play();
    QVERIFY(Hears(2));
    QTRY_VERIFY_WITH_TIMEOUT(FramesInto(player->Position()) > 2 * kSecond, 5000);

    player->Stop();
    QCOMPARE(player->Error(), Error(0));
    QCOMPARE(player->Mode(), mpStopped);
    const std::uint32_t stopped = player->Position();
    QCOMPARE(TmsfTrack(stopped), 2u);
    QVERIFY(FramesInto(stopped) > 2 * kSecond);
    QVERIFY(probe_->waitForSilence(1000));
    // Read again after the wait for silence: a stopped device must hold its position, not let it
    // run on while the last sound drains.
    QCOMPARE(player->Position(), stopped);

    player->Play();
    QCOMPARE(player->Mode(), mpPlaying);
    const std::uint32_t resumed = player->Position();
    QCOMPARE(TmsfTrack(resumed), 2u);
    // The device may already have played a little by the time it is asked, so the position is
    // bounded from below instead of compared for equality.
    QVERIFY2(FramesInto(resumed) >= FramesInto(stopped), qPrintable(Tmsf(resumed)));
    QVERIFY(Hears(2));
    QTRY_VERIFY_WITH_TIMEOUT(FramesInto(player->Position()) > FramesInto(stopped), 3000);
    player->Stop();
}

void TestMediaPlayer::seekThenPlay() {
    Disc disc(QStringList{"2", "2", "4", "2"});
    QVERIFY2(disc.Image().isValid(), qPrintable(disc.Image().error()));
    auto player = disc.Open();
    player->SetPosition(3); // a bare track number: the start of that track
    QCOMPARE(player->Error(), Error(0));
    QCOMPARE(player->Mode(), mpStopped);
    QCOMPARE(player->Position(), MakeTmsf(3, 0, 0, 0));
    QVERIFY(probe_->silent(300));

    player->Play();
    QCOMPARE(player->Error(), Error(0));
    QVERIFY(Hears(3));
    QCOMPARE(TmsfTrack(player->Position()), 3u);

    // A seek while playing stops there.
    player->SetPosition(MakeTmsf(1, 0, 1, 0));
    QCOMPARE(player->Mode(), mpStopped);
    QCOMPARE(player->Position(), MakeTmsf(1, 0, 1, 0));
    QVERIFY(probe_->waitForSilence(1000));
}

void TestMediaPlayer::playsToTheEnd() {
    Disc disc(QStringList{"2", "2"});
    QVERIFY2(disc.Image().isValid(), qPrintable(disc.Image().error()));
    auto player = disc.Open();
    QCOMPARE(player->Mode(), mpStopped);
    player->Play();
    QCOMPARE(player->Mode(), mpPlaying);
    QCOMPARE(int(player->Mode()), 2);
    QVERIFY(Hears(1));

    // Across the boundary at 2 s without a gap, and track 1 never comes back.
    const auto sound = probe_->record(2800);
    QVERIFY(!sound.empty());
    const auto crossing = ToneAnalysis::crossing(sound, 1);
    QVERIFY2(crossing.crossedAtMs >= 0, "track 2 was not heard");
    // The disc ends in the recording: only silence before track 2 is a gap.
    QVERIFY2(crossing.silentAtMs < 0 || crossing.silentAtMs > crossing.crossedAtMs,
             qPrintable(QStringLiteral("silence at %1 ms").arg(crossing.silentAtMs)));

    QTRY_COMPARE_WITH_TIMEOUT(player->Mode(), mpStopped, 5000);
    QCOMPARE(player->Error(), Error(0));
    // Running off the end leaves the position in the last track; it does not go back to track 1.
    QCOMPARE(TmsfTrack(player->Position()), 2u);
    QVERIFY(probe_->silent(300));
}

void TestMediaPlayer::positionsAndLengths() {
    DiscImage::Layout layout;
    layout.lengths << QStringLiteral("3:09");
    // Ten tracks of 1 s between the two long ones make twelve in all. The total checked below is
    // 189 s + 10 s + 605 s = 804 s, or 13:24.
    for (int i = 2; i <= 11; ++i)
        layout.lengths << QStringLiteral("1");
    layout.lengths << QStringLiteral("10:05");
    layout.toneSeconds = 0.5; // long tracks, short files
    Disc disc(layout);
    QVERIFY2(disc.Image().isValid(), qPrintable(disc.Image().error()));
    auto player = disc.Open();

    QCOMPARE(player->Tracks(), 12u);
    const std::uint32_t first = player->TrackLength(1);
    QCOMPARE(MsfMinute(first), 3u);
    QCOMPARE(MsfSecond(first), 9u);
    QCOMPARE(first, MakeMsf(3, 9, 0));
    QCOMPARE(player->TrackLength(5), MakeMsf(0, 1, 0));
    QCOMPARE(player->TrackLength(12), MakeMsf(10, 5, 0));
    QCOMPARE(player->Length(), MakeMsf(13, 24, 0));
    QCOMPARE(player->Error(), Error(0));

    player->SetPosition(MakeTmsf(12, 10, 0, 0));
    QCOMPARE(player->Error(), Error(0));
    const std::uint32_t at = player->Position();
    QCOMPARE(TmsfTrack(at), 12u);
    QCOMPARE(TmsfMinute(at), 10u);
    QCOMPARE(at, MakeTmsf(12, 10, 0, 0));
    player->SetPosition(MakeTmsf(7, 0, 0, 30));
    QCOMPARE(player->Position(), MakeTmsf(7, 0, 0, 30));

    // A track length's failure is not even recorded: neither sets nor clears Error().
    QCOMPARE(player->TrackLength(13), 0u);
    QCOMPARE(player->Error(), Error(0));
    player->SetPosition(MakeTmsf(13, 0, 0, 0));
    QCOMPARE(player->Error(), MCIERR_OUTOFRANGE);
    QCOMPARE(player->TrackLength(12), MakeMsf(10, 5, 0));
    QCOMPARE(player->Error(), MCIERR_OUTOFRANGE);
    QCOMPARE(player->Position(), MakeTmsf(7, 0, 0, 30)); // the failed seek moved nothing
    // Position() succeeded and so cleared the out-of-range error, which the equally successful
    // TrackLength(12) had left in place.
    QCOMPARE(player->Error(), Error(0));

    // Playing on from 10:00 into track 12 counts on from there.
    player->SetPosition(MakeTmsf(12, 10, 0, 0));
    player->Play();
    QCOMPARE(player->Error(), Error(0));
    // 10 minutes are 45000 frames, so this waits for frame 45030, 0.4 s past the start. A play
    // that began at the start of the track could not get there within the timeout.
    QTRY_VERIFY_WITH_TIMEOUT(FramesInto(player->Position()) > 10 * 60 * kSecond + 30, 5000);
    QCOMPARE(TmsfTrack(player->Position()), 12u);
    QCOMPARE(TmsfMinute(player->Position()), 10u);
    player->Stop();
}

void TestMediaPlayer::ejectImage() {
    Disc disc(QStringList{"4", "2", "2"});
    QVERIFY2(disc.Image().isValid(), qPrintable(disc.Image().error()));
    auto player = disc.Open();
    QCOMPARE(player->CanEject(), true);
    player->SetPosition(2);
    player->Play();
    QVERIFY(Hears(2));

    player->Eject();
    QCOMPARE(player->Error(), Error(0));
    // Ejecting during a play ends it, but the device stays open: it answers Mode() with mpOpen,
    // and the queries below record an error and return 0 instead of raising.
    QCOMPARE(player->Mode(), mpOpen);
    QCOMPARE(int(player->Mode()), 6);
    QVERIFY(probe_->waitForSilence(1000));
    std::uint32_t value = 1;
    QCOMPARE(Raised([&] { value = player->Position(); }), std::nullopt);
    QCOMPARE(value, 0u);
    QVERIFY(player->Error() != 0);
    value = 1;
    QCOMPARE(Raised([&] { value = player->Tracks(); }), std::nullopt);
    QCOMPARE(value, 0u);
    QVERIFY(player->Error() != 0);
    QCOMPARE(player->Mode(), mpOpen);

    // `touch disc.cue` closes the door on the disc.
    QFile cue(disc.Image().cuePath());
    // ReadWrite keeps the sheet's content; WriteOnly alone would truncate it, and there would be
    // no disc to read back.
    QVERIFY(cue.open(QIODevice::ReadWrite));
    // Ten seconds ahead, so that the new time differs from the old one even if the file was
    // written a moment ago or the file system stores times coarsely.
    QVERIFY(cue.setFileTime(QDateTime::currentDateTime().addSecs(10),
                            QFileDevice::FileModificationTime));
    cue.close();
    QTRY_COMPARE_WITH_TIMEOUT(player->Mode(), mpStopped, 5000);
    // The disc counts as newly inserted: the position is the start of track 1, although track 2
    // was playing when it was ejected.
    QCOMPARE(player->Position(), MakeTmsf(1, 0, 0, 0));
    QCOMPARE(player->Tracks(), 3u);
    QCOMPARE(player->Error(), Error(0));
    player->Play();
    QVERIFY(Hears(1));
    player->Stop();
}

void TestMediaPlayer::noSoundServer() {
    Disc disc(QStringList{"4"});
    QVERIFY2(disc.Image().isValid(), qPrintable(disc.Image().error()));
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    std::unique_ptr<TMediaPlayer> player;
    {
        // Points to a socket in the temporary folder that nobody creates. The setting ends with
        // this block, while player, declared outside it, lives on for the second attempt.
        const ScopedEnv dead("PULSE_SERVER",
                             ("unix:" + dir.filePath(QStringLiteral("no-server"))).toLocal8Bit());
        player = disc.Open();
        // Opening the disc needs no sound server, so the failure first appears in Play(). It is
        // recorded in Error() with a text, not raised, and leaves the device stopped at its start.
        QCOMPARE(Raised([&] { player->Play(); }), std::nullopt);
        QVERIFY(player->Error() != 0);
        const auto text = ErrorString(player->Error());
        QVERIFY(text);
        QVERIFY(!text->isEmpty());
        QCOMPARE(player->Mode(), mpStopped);
        QCOMPARE(player->Position(), MakeTmsf(1, 0, 0, 0));
    }
    // Once the server can be reached again, the same device plays.
    player->Play();
    QCOMPARE(player->Error(), Error(0));
    QVERIFY(Hears(1));
    player->Stop();
}

void TestMediaPlayer::closesOnDestruction() {
    Disc disc(QStringList{"4"});
    QVERIFY2(disc.Image().isValid(), qPrintable(disc.Image().error()));
    auto player = disc.Open();
    const DeviceId id = player->DeviceID();
    QVERIFY(DeviceExists(id));
    player->Play();
    QVERIFY(Hears(1));

    // The destructor must close the device and end its sound without an earlier Stop() or Close().
    player.reset();
    QVERIFY(!DeviceExists(id));
    QVERIFY(probe_->waitForSilence(1000));

    // Close does the same while the component lives on.
    player = disc.Open();
    const DeviceId again = player->DeviceID();
    player->Close();
    QCOMPARE(player->Error(), Error(0));
    QCOMPARE(player->DeviceID(), DeviceId(0));
    QVERIFY(!DeviceExists(again));
}

void TestMediaPlayer::playNotices() {
    const DiscImage image(QStringList{"2"});
    QVERIFY2(image.isValid(), qPrintable(image.error()));
    // Commands go straight to the device here, because the notices are to be delivered to the
    // test's own logs and not to a player.
    Params open;
    open.deviceType = QStringLiteral("CDAudio");
    open.elementName = testmedium::Insert(image.cuePath());
    // There is no device yet, so the command goes to id 0; the id of the one opened comes back in
    // the same Params.
    QCOMPARE(SendCommand(0, Command::Open, MCI_WAIT | MCI_OPEN_TYPE | MCI_OPEN_ELEMENT, open),
             Error(0));
    const DeviceId id = open.deviceId;
    // Starts a play without MCI_WAIT, so the call returns while the disc is still playing and the
    // outcome arrives later in the log. The from value counts only with MCI_FROM; without that
    // flag the play goes on from the current position.
    auto play = [id](NoticeLog& log, bool fromStart) {
        Params params;
        params.callback = &log;
        params.from = 0; // milliseconds
        return SendCommand(id, Command::Play, MCI_NOTIFY | (fromStart ? MCI_FROM : 0), params);
    };

    NoticeLog first;
    NoticeLog second;
    QCOMPARE(play(first, false), Error(0));
    QVERIFY(Hears(1));
    QCOMPARE(play(second, true), Error(0)); // supersedes the first play
    // A play replaced by another one reports that it was superseded, not aborted; the abort code
    // is what the explicit Stop further down produces.
    QTRY_COMPARE(first.notices, QList<std::uint32_t>{MCI_NOTIFY_SUPERSEDED});
    // The second play's one notice comes when the disc has played to its end.
    QTRY_COMPARE_WITH_TIMEOUT(second.notices.size(), 1, 5000);
    QCOMPARE(second.notices, QList<std::uint32_t>{MCI_NOTIFY_SUCCESSFUL});
    QVERIFY(probe_->silent(200));

    NoticeLog third;
    QCOMPARE(play(third, true), Error(0));
    QVERIFY(Hears(1));
    Params stop;
    QCOMPARE(SendCommand(id, Command::Stop, MCI_WAIT, stop), Error(0));
    QTRY_COMPARE(third.notices, QList<std::uint32_t>{MCI_NOTIFY_ABORTED});
    // The stopped play's end is already queued: deliver it, and whatever it posts in turn.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents();
    QCOMPARE(third.notices, QList<std::uint32_t>{MCI_NOTIFY_ABORTED});

    Params close;
    QCOMPARE(SendCommand(id, Command::Close, MCI_WAIT, close), Error(0));
    // Checked once more at the very end, so that a late or repeated notice from the third play,
    // the stop or the close would show in the older logs.
    QCOMPARE(first.notices.size(), 1);
    QCOMPARE(second.notices.size(), 1);
}

// The class with Q_OBJECT is defined in this source file and not in a header, so the generated moc
// code has to be included after it for the slots to be found and linked.
QMARU_TEST_MAIN(TestMediaPlayer)
#include "tst_mediaplayer.moc"
