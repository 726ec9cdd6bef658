// The CD audio driver on a drive: libcdio's Linux driver and paranoia against the simulated
// drive (tests/fakedrive), playing into the rig's sound server and heard on the sink's monitor.

#include "DiscImage.h"
#include "DriveControl.h"
#include "RigProbe.h"
#include "ToneProbe.h"
#include "cdaudio/OpenMedium.h"
#include "cdaudio/Player.h"
#include "cdaudio/media/cdio/CdioHandle.h"
#include "cdaudio/media/cdio/CdioToc.h"

#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <cdio/cdio.h>
#include <fcntl.h>
#include <linux/cdrom.h>
#include <memory>
#include <mutex>
#include <sys/ioctl.h>
#include <unistd.h>
#include <vector>

using namespace cdaudio;
using testsupport::DiscImage;
using testsupport::ToneProbe;

namespace {

constexpr int kSecond = kFramesPerSecond;

// Reads the drive with plain READ CD commands, as a player without paranoia would.
class PlainReads final : public Medium {
public:
    explicit PlainReads(const std::string& device)
        : cdio_(CdioHandle::open(device)) {}
    std::optional<Toc> readToc() override { return CdioToc::read(cdio_.get()); }
    bool readAudio(Lsn lsn, int count, std::byte* out) override {
        return cdio_read_audio_sectors(cdio_.get(), out, lsn, static_cast<uint32_t>(count)) ==
               DRIVER_OP_SUCCESS;
    }
    Tray tray() override { return Tray::ClosedWithDisc; }
    bool canEject() const override { return false; }
    bool eject() override { return false; }
    bool changed() override { return false; }

private:
    CdioHandle cdio_;
};

std::vector<std::int16_t> samplesOf(const QString& bin) {
    QFile file(bin);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    std::vector<std::int16_t> samples(static_cast<std::size_t>(bytes.size()) / 2);
    std::memcpy(samples.data(), bytes.constData(), samples.size() * 2);
    return samples;
}

// How the recording compares with the disc: where its audio starts on the disc, and how many
// of its stereo frames differ from the disc's from there on.
struct Comparison {
    bool aligned = false;
    std::int64_t discFrame = 0;
    std::int64_t frames = 0;
    std::int64_t differing = 0;
};

Comparison compare(const std::vector<std::int16_t>& heard, const std::vector<std::int16_t>& disc) {
    Comparison result;
    // Leave out the stream's first and last moments; anchor 64 frames of noise in the disc.
    std::size_t first = 0;
    while (first < heard.size() && heard[first] == 0)
        ++first;
    std::size_t last = heard.size();
    while (last > first && heard[last - 1] == 0)
        --last;
    const std::size_t anchor = (first + 2205 * 2) & ~std::size_t{1};
    constexpr std::size_t kAnchor = 128;
    if (anchor + kAnchor + 8820 > last)
        return result;
    const auto it = std::search(disc.begin(), disc.end(), heard.begin() + anchor,
                                heard.begin() + anchor + kAnchor);
    if (it == disc.end())
        return result;
    const auto at = static_cast<std::size_t>(it - disc.begin());
    if (at % 2 != 0)
        return result;
    result.aligned = true;
    result.discFrame = static_cast<std::int64_t>(at / 2);
    const std::size_t end = std::min(last - 4410 * 2, anchor + (disc.size() - at));
    for (std::size_t i = anchor; i + 1 < end; i += 2) {
        ++result.frames;
        const std::size_t d = at + (i - anchor);
        result.differing += heard[i] != disc[d] || heard[i + 1] != disc[d + 1];
    }
    return result;
}

QString sinkVolume() {
    QProcess pactl;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("LD_PRELOAD")); // pactl is no test program: no sanitizer, no drive
    pactl.setProcessEnvironment(env);
    pactl.start(QStringLiteral("pactl"),
                {QStringLiteral("get-sink-volume"), qEnvironmentVariable("QMARU_TEST_SINK", "T")});
    if (!pactl.waitForFinished(5000))
        return {};
    return QString::fromUtf8(pactl.readAllStandardOutput());
}

} // namespace

class TestDrivePath : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void tableOfContentsAndText_data();
    void tableOfContentsAndText();
    void bitExact_data();
    void bitExact();
    void unreadableSectorsPlaySilence();
    void slowSpinUp_data();
    void slowSpinUp();
    void speedOncePerPlay_data();
    void speedOncePerPlay();
    void trayAtTheDrive();
    void driveVanishes();
    void neverLocked();
    void doorAfterTheLastClose_data();
    void doorAfterTheLastClose();
    void whichDrive_data();
    void whichDrive();
    void noDriveAtAll();
    void cleanup();

private:
    std::unique_ptr<Player> openDrive();

    std::unique_ptr<DriveControl> drive_;
    std::unique_ptr<ToneProbe> probe_;
    DiscImage tones_{QStringList{"0:05", "0:04", "0:06"}};
    DiscImage twoTracks_{QStringList{"0:04", "0:04"}};
    DiscImage noise_{DiscImage::Layout{{"0:12"}, 0, 0, -1, {}, {}, 11}};
};

void TestDrivePath::initTestCase() {
    QMARU_LISTEN_TO_RIG_SINK(probe_);
    QVERIFY2(tones_.isValid(), qPrintable(tones_.error()));
    QVERIFY2(noise_.isValid(), qPrintable(noise_.error()));
    QVERIFY2(twoTracks_.isValid(), qPrintable(twoTracks_.error()));
    drive_ = std::make_unique<DriveControl>();
    QVERIFY2(drive_->isActive(), "run with LD_PRELOAD naming the simulated drive");
}

void TestDrivePath::init() {
    drive_->clearFaults();
    drive_->setTraceReads(qEnvironmentVariableIsSet("QMARU_TRACE_READS"));
    drive_->closeTray();
    drive_->insert(tones_.cuePath());
    drive_->clearEvents();
    QVERIFY(probe_->waitForSilence(3000).has_value());
}

void TestDrivePath::cleanup() {
    if (QTest::currentTestFailed() && qEnvironmentVariableIsSet("QMARU_TRACE_READS"))
        qInfo("%s", qPrintable(drive_->events().join('\n')));
}

std::unique_ptr<Player> TestDrivePath::openDrive() {
    std::string error;
    auto medium = openMedium(drive_->node().toStdString(), &error);
    if (!medium)
        qWarning("%s", error.c_str());
    return std::make_unique<Player>(std::move(medium));
}

void TestDrivePath::tableOfContentsAndText_data() {
    QTest::addColumn<QStringList>("lengths");
    QTest::addColumn<double>("dataTrack");
    QTest::addColumn<QString>("text");
    QTest::newRow("three tracks") << QStringList{"0:05", "0:04", "0:06"} << 0.0 << QString();
    QTest::newRow("audio and data") << QStringList{"0:03", "0:02"} << 4.0 << QString();
    QTest::newRow("CD-Text") << QStringList{"0:03", "0:02", "0:02"} << 0.0
                             << QStringLiteral(
                                    "0 TITLE Tones on a drive\n0 PERFORMER The Tests\n1 TITLE One\n"
                                    "2 TITLE A second title longer than one pack\n3 TITLE Three\n"
                                    "1 PERFORMER Ann\n2 PERFORMER Bo\n3 PERFORMER Cy\n");
}

// What the drive reports through libcdio's Linux driver is what the image holds.
void TestDrivePath::tableOfContentsAndText() {
    QFETCH(QStringList, lengths);
    QFETCH(double, dataTrack);
    QFETCH(QString, text);
    QTemporaryDir dir;
    DiscImage::Layout layout{lengths, 0, dataTrack, -1, {}};
    if (!text.isEmpty()) {
        QFile file(dir.filePath("cdtext"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(text.toUtf8());
        layout.cdTextFile = file.fileName();
    }
    const DiscImage image(layout);
    QVERIFY2(image.isValid(), qPrintable(image.error()));
    drive_->insert(image.cuePath());

    const Player fromImage(openMedium(image.cuePath().toStdString(), nullptr));
    const auto player = openDrive();
    const auto expected = fromImage.toc();
    const auto toc = player->toc();
    QVERIFY(expected && toc);
    QCOMPARE(toc->firstTrack, expected->firstTrack);
    QCOMPARE(toc->lastTrack, expected->lastTrack);
    QCOMPARE(toc->leadout, expected->leadout);
    QCOMPARE(toc->tracks.size(), expected->tracks.size());
    for (std::size_t i = 0; i < toc->tracks.size(); ++i) {
        QCOMPARE(toc->tracks[i].start, expected->tracks[i].start);
        QCOMPARE(toc->tracks[i].length, expected->tracks[i].length);
        QCOMPARE(toc->tracks[i].audio, expected->tracks[i].audio);
    }
    QCOMPARE(player->canEject(), true);
    for (int n = 0; n <= toc->lastTrack; ++n) {
        QCOMPARE(player->trackText(n).title, fromImage.trackText(n).title);
        QCOMPARE(player->trackText(n).performer, fromImage.trackText(n).performer);
    }
    if (!text.isEmpty()) {
        QCOMPARE(player->trackText(0).title, std::string("Tones on a drive"));
        QCOMPARE(player->trackText(2).title, std::string("A second title longer than one pack"));
        QCOMPARE(player->trackText(3).performer, std::string("Cy"));
    }
}

void TestDrivePath::bitExact_data() {
    QTest::addColumn<bool>("paranoia");
    QTest::addColumn<int>("jitter");
    QTest::addColumn<bool>("scratches");
    QTest::addColumn<bool>("exact");
    for (const bool paranoia : {true, false}) {
        const char* reader = paranoia ? "paranoia" : "plain reads";
        QTest::addRow("%s, clean disc", reader) << paranoia << 0 << false << true;
        QTest::addRow("%s, jitter", reader) << paranoia << 12 << false << paranoia;
        QTest::addRow("%s, scratches", reader) << paranoia << 0 << true << paranoia;
        QTest::addRow("%s, jitter and scratches", reader) << paranoia << 12 << true << paranoia;
    }
}

// Paranoia's repair, heard: on noise, with the drive's reads landing off and wrong once,
// every sample the sink plays is the disc's. Without paranoia the same drive is audibly wrong.
void TestDrivePath::bitExact() {
    QFETCH(bool, paranoia);
    QFETCH(int, jitter);
    QFETCH(bool, scratches);
    QFETCH(bool, exact);
    const QString volume = sinkVolume();
    QVERIFY2(volume.count(QLatin1String("65536 / 100%")) == 2,
             qPrintable(QStringLiteral("the sink must play samples unchanged: ") + volume));
    drive_->insert(noise_.cuePath());
    drive_->setJitter(jitter);
    if (scratches)
        for (int lsn = 2 * kSecond; lsn < 10 * kSecond; lsn += 11)
            drive_->addScratch(lsn, 1);
    const auto disc = samplesOf(noise_.binPath());
    QVERIFY(!disc.empty());

    std::unique_ptr<Player> player;
    if (paranoia)
        player = openDrive();
    else
        player =
            std::make_unique<Player>(std::make_unique<PlainReads>(drive_->node().toStdString()));
    QVERIFY(player->toc());
    QCOMPARE(player->play(2 * kSecond), Result::Ok);
    const auto heard = probe_->record(5000);
    QCOMPARE(player->stop(), Result::Ok);
    QVERIFY(!heard.empty());

    const Comparison result = compare(heard, disc);
    if (exact) {
        QVERIFY2(result.aligned, "the recording is nowhere on the disc");
        QVERIFY2(result.frames > 3 * 44100, qPrintable(QString::number(result.frames)));
        QVERIFY(result.discFrame >= 2 * kSecond * 588);
        QCOMPARE(result.differing, std::int64_t{0});
    } else {
        QVERIFY2(!result.aligned || result.differing > 0,
                 "the injected faults did not reach the sink: the check cannot tell");
    }
}

// Sectors that never read: that stretch is silence, play goes on after it and ends at the end
// of the disc, no error; the drive is asked for each of those sectors alone once.
void TestDrivePath::unreadableSectorsPlaySilence() {
    // Track 1, 3 s to 4 s: clear of its middle, which opening the drive reads once.
    const int damageStart = 3 * kSecond;
    drive_->addUnreadable(damageStart, kSecond);
    drive_->setTraceReads(true);
    auto player = openDrive();
    std::mutex mutex;
    std::vector<bool> ends;
    player->setPlayEndedCallback([&](bool finished) {
        const std::lock_guard lock(mutex);
        ends.push_back(finished);
    });
    QElapsedTimer clock;
    clock.start();
    QCOMPARE(player->play(kSecond), Result::Ok);
    QVERIFY2(probe_->waitForTrack(1, 3000), "track 1 is not heard");
    QVERIFY2(probe_->waitForSilence(3000), "the unreadable stretch is not silent");
    QVERIFY2(probe_->waitForTrack(1, 3000), "play did not go on after the unreadable sectors");
    QCOMPARE(player->mode(), Mode::Playing);
    QVERIFY2(probe_->waitForTrack(2, 6000), "play did not reach track 2");
    QCOMPARE(player->stop(), Result::Ok);
    QVERIFY(drive_->count(QStringLiteral("unknown")) == 0);
    QVERIFY(clock.elapsed() < 15000);

    const QRegularExpression read(QStringLiteral("^read (\\d+) (\\d+) "));
    QHash<int, int> readsAlone;
    for (const QString& line : drive_->events()) {
        const auto match = read.match(line);
        if (match.hasMatch() && match.captured(2).toInt() == 1)
            ++readsAlone[match.captured(1).toInt()];
    }
    for (int lsn = damageStart; lsn < damageStart + kSecond; ++lsn)
        QVERIFY2(readsAlone.value(lsn) == 1,
                 qPrintable(QStringLiteral("sector %1 read alone %2 times")
                                .arg(lsn)
                                .arg(readsAlone.value(lsn))));
}

void TestDrivePath::slowSpinUp_data() {
    QTest::addColumn<bool>("stopped"); // stopped before the disc has spun up
    QTest::newRow("heard after the spin-up") << false;
    QTest::newRow("stopped while it spins up") << true;
}

// A disc that takes a second to spin up: play returns at once, status answers meanwhile, and
// the position does not count while nothing is heard, nor moves for a stop in that time.
void TestDrivePath::slowSpinUp() {
    QFETCH(bool, stopped);
    drive_->setSpinUp(1000, 500);
    auto player = openDrive();
    drive_->spinDown(); // as it would once idle after the open's read
    const Lsn start = player->toc()->tracks[1].start;
    QElapsedTimer clock;
    clock.start();
    QCOMPARE(player->play(start), Result::Ok);
    QVERIFY2(clock.elapsed() < 800, qPrintable(QString::number(clock.elapsed())));
    qint64 slowest = 0;
    Lsn before = -1;
    // Measures time on purpose: asks as a status line would, all through the spin-up.
    while (clock.elapsed() < 900) {
        QElapsedTimer call;
        call.start();
        QCOMPARE(player->mode(), Mode::Playing);
        before = player->position();
        slowest = std::max(slowest, call.elapsed());
        QTest::qWait(50);
    }
    QVERIFY2(slowest < 200, "a status query waited for the disc");
    QCOMPARE(before, start); // nothing heard yet, nothing counted
    if (stopped) {
        QCOMPARE(player->stop(), Result::Ok);
        QCOMPARE(player->mode(), Mode::Stopped);
        QCOMPARE(player->position(), start);
        QVERIFY2(probe_->silent(1500), "a play stopped before its first sound was heard");
        QCOMPARE(player->position(), start);
        return;
    }
    const auto heardAfter = probe_->waitForTrack(2, 4000);
    QVERIFY2(heardAfter, "track 2 is not heard after the spin-up");
    QCOMPARE(player->stop(), Result::Ok);
}

void TestDrivePath::speedOncePerPlay_data() {
    QTest::addColumn<bool>("refused");
    QTest::newRow("drive takes the speed") << false;
    QTest::newRow("drive refuses the speed") << true;
}

// Each play asks for the quiet speed once; a drive that refuses it plays as before.
void TestDrivePath::speedOncePerPlay() {
    QFETCH(bool, refused);
    drive_->setRefuseSpeed(refused);
    drive_->setTraceReads(true);
    auto player = openDrive();
    QCOMPARE(drive_->count(QStringLiteral("speed")), 0); // not for reading the TOC
    QCOMPARE(player->play(std::nullopt), Result::Ok);
    QVERIFY(probe_->waitForTrack(1, 3000));
    // A few blocks later, each of which could have asked again.
    const int reads = drive_->count(QStringLiteral("read "));
    QTRY_VERIFY_WITH_TIMEOUT(drive_->count(QStringLiteral("read ")) >= reads + 3, 5000);
    QStringList speeds = drive_->events().filter(QRegularExpression("^speed|^set cd speed"));
    QCOMPARE(speeds, QStringList{refused ? "speed 8 refused" : "speed 8"});
    QCOMPARE(player->play(player->toc()->tracks[2].start), Result::Ok);
    QVERIFY(probe_->waitForTrack(3, 3000));
    QCOMPARE(drive_->count(QStringLiteral("speed 8")), 2);
    QCOMPARE(player->stop(), Result::Ok);
    // Measures time on purpose: a stopped player asks for no speed again, and nothing it does
    // afterwards would show that sooner.
    QTest::qWait(300);
    QCOMPARE(drive_->count(QStringLiteral("speed 8")), 2);
}

// The tray opened by the program and at the drive, closed on the same disc and on another,
// the disc taken out: the player follows each.
void TestDrivePath::trayAtTheDrive() {
    auto player = openDrive();
    QCOMPARE(player->toc()->tracks.size(), std::size_t(3));
    QCOMPARE(player->play(std::nullopt), Result::Ok);
    QVERIFY(probe_->waitForTrack(1, 3000));
    QCOMPARE(player->eject(), Result::Ok);
    QCOMPARE(player->mode(), Mode::Open);
    QVERIFY(probe_->waitForSilence(1000));
    QCOMPARE(drive_->count(QStringLiteral("ejected")), 1);
    QVERIFY(!player->toc());

    drive_->closeTray(); // the same disc
    QTRY_COMPARE_WITH_TIMEOUT(player->mode(), Mode::Stopped, 5000);
    QCOMPARE(player->toc()->tracks.size(), std::size_t(3));
    QCOMPARE(player->position(), 0);

    const DiscImage other(QStringList{"0:03", "0:03", "0:03", "0:03", "0:07"});
    QVERIFY(other.isValid());
    drive_->openTray(); // the drive's own button
    QTRY_COMPARE_WITH_TIMEOUT(player->mode(), Mode::Open, 5000);
    drive_->insert(other.cuePath());
    drive_->closeTray();
    QTRY_COMPARE_WITH_TIMEOUT(player->mode(), Mode::Stopped, 5000);
    QCOMPARE(player->toc()->tracks.size(), std::size_t(5));
    QCOMPARE(player->toc()->tracks[4].length, 7 * kSecond);
    QCOMPARE(player->play(player->toc()->tracks[3].start), Result::Ok);
    QVERIFY2(probe_->waitForTrack(4, 3000), "the new disc's track 4 is not heard");

    drive_->openTray();
    QTRY_COMPARE_WITH_TIMEOUT(player->mode(), Mode::Open, 5000);
    QVERIFY(probe_->waitForSilence(2000));
    drive_->remove();
    drive_->closeTray();
    QTRY_COMPARE_WITH_TIMEOUT(player->mode(), Mode::NotReady, 5000);
    QCOMPARE(player->play(std::nullopt), Result::NoMedium);
    QVERIFY(!player->toc());
    drive_->insert(tones_.cuePath()); // a slot loader would take it now
    QTRY_COMPARE_WITH_TIMEOUT(player->mode(), Mode::Stopped, 5000);
    QCOMPARE(player->toc()->tracks.size(), std::size_t(3));
}

// Unplugged while playing: play stops, commands answer at once, nothing throws.
void TestDrivePath::driveVanishes() {
    auto player = openDrive();
    QCOMPARE(player->play(std::nullopt), Result::Ok);
    QVERIFY(probe_->waitForTrack(1, 3000));
    drive_->setGone(true);
    QTRY_VERIFY_WITH_TIMEOUT(player->mode() != Mode::Playing, 6000);
    QVERIFY(probe_->waitForSilence(2000));
    QElapsedTimer clock;
    clock.start();
    QVERIFY(player->play(std::nullopt) != Result::Ok);
    QVERIFY(player->stop() != Result::Ok);
    QVERIFY(player->seek(kSecond) != Result::Ok);
    QVERIFY(!player->toc());
    QVERIFY2(clock.elapsed() < 2000, qPrintable(QString::number(clock.elapsed())));
    player.reset();
    drive_->setGone(false);
}

// Nothing locks the door: the drive's button opens the tray while playing, after a stop and
// after the player is gone.
void TestDrivePath::neverLocked() {
    auto player = openDrive();
    QCOMPARE(player->play(std::nullopt), Result::Ok);
    QVERIFY(probe_->waitForTrack(1, 3000));
    QVERIFY(!drive_->locked());
    drive_->openTray();
    QTRY_COMPARE_WITH_TIMEOUT(player->mode(), Mode::Open, 5000);
    drive_->closeTray();
    QTRY_COMPARE_WITH_TIMEOUT(player->mode(), Mode::Stopped, 5000);
    QCOMPARE(player->play(std::nullopt), Result::Ok);
    QVERIFY(probe_->waitForTrack(1, 3000));
    QCOMPARE(player->stop(), Result::Ok);
    QVERIFY(!drive_->locked());
    player.reset();
    QVERIFY(!drive_->locked());
    QCOMPARE(drive_->count(QStringLiteral("locked")), 0);
    QCOMPARE(drive_->count(QStringLiteral("button refused")), 0);
    QCOMPARE(drive_->count(QStringLiteral("unknown")), 0);
}

enum class Lock { Ioctl, Packet, BlockingOpen };
Q_DECLARE_METATYPE(Lock)

void TestDrivePath::doorAfterTheLastClose_data() {
    QTest::addColumn<Lock>("how");
    QTest::addColumn<bool>("keptLocked");
    QTest::newRow("CDROM_LOCKDOOR") << Lock::Ioctl << true;
    QTest::newRow("PREVENT ALLOW MEDIUM REMOVAL") << Lock::Packet << false;
    QTest::newRow("a blocking open") << Lock::BlockingOpen << false;
}

// What the exit tests rely on to judge a program that is gone, crashed or not: the drive
// knows which locks the kernel's release on the last close undoes.
void TestDrivePath::doorAfterTheLastClose() {
    QFETCH(Lock, how);
    QFETCH(bool, keptLocked);
    const QByteArray node = drive_->node().toLocal8Bit();
    const int fd =
        ::open(node.constData(), how == Lock::BlockingOpen ? O_RDONLY : O_RDONLY | O_NONBLOCK);
    QVERIFY(fd >= 0);
    if (how == Lock::Ioctl) {
        QCOMPARE(::ioctl(fd, CDROM_LOCKDOOR, 1), 0);
    } else if (how == Lock::Packet) {
        unsigned char prevent[CDROM_PACKET_SIZE] = {0x1E, 0, 0, 0, 0x01};
        cdrom_generic_command command{};
        std::memcpy(command.cmd, prevent, sizeof prevent);
        command.data_direction = CGC_DATA_NONE;
        QCOMPARE(::ioctl(fd, CDROM_SEND_PACKET, &command), 0);
    }
    QVERIFY(drive_->locked());
    ::close(fd);
    QCOMPARE(drive_->locked(), keptLocked);
    QCOMPARE(drive_->lockedAfterLastClose(), keptLocked);

    // The drive's button tells the same.
    drive_->openTray();
    const int probe = ::open(node.constData(), O_RDONLY | O_NONBLOCK);
    QVERIFY(probe >= 0);
    QCOMPARE(::ioctl(probe, CDROM_DRIVE_STATUS, CDSL_CURRENT),
             keptLocked ? CDS_DISC_OK : CDS_TRAY_OPEN);
    QCOMPARE(drive_->count(QStringLiteral("button refused")), keptLocked ? 1 : 0);
    if (keptLocked)
        QCOMPARE(::ioctl(probe, CDROM_LOCKDOOR, 0), 0);
    ::close(probe);
    QVERIFY(!drive_->locked());
    QVERIFY(!drive_->lockedAfterLastClose());
    drive_->closeTray();
}

void TestDrivePath::whichDrive_data() {
    QTest::addColumn<int>("first");     // tracks of the disc in /dev/sr0; 0: none
    QTest::addColumn<int>("second");    // in /dev/sr1
    QTest::addColumn<QString>("named"); // what the open is given; empty: the program's choice
    QTest::addColumn<int>("opened");    // the drive that plays
    QTest::newRow("the disc in the second only") << 0 << 3 << QString() << 2;
    QTest::newRow("discs in both: the first") << 2 << 3 << QString() << 1;
    QTest::newRow("a disc in the first only") << 2 << 0 << QString() << 1;
    QTest::newRow("no disc: the default drive") << 0 << 0 << QString() << 1;
    QTest::newRow("the second named") << 2 << 3 << QStringLiteral("/dev/sr1") << 2;
    QTest::newRow("the empty second named") << 2 << 0 << QStringLiteral("/dev/sr1") << 2;
}

// Two drives where the system's scan finds them: with none named, the first that holds an audio
// disc plays, else the default drive opens (and plays the disc put in it); a named one opens.
void TestDrivePath::whichDrive() {
    QFETCH(int, first);
    QFETCH(int, second);
    QFETCH(QString, named);
    QFETCH(int, opened);
    const QByteArray cdrom = qgetenv("QMARU_CDROM");
    qunsetenv("QMARU_CDROM");
    const auto restore = qScopeGuard([&] {
        if (!cdrom.isNull())
            qputenv("QMARU_CDROM", cdrom);
    });
    DriveControl one(QStringLiteral("/dev/sr0"));
    DriveControl two(QStringLiteral("/dev/sr1"));
    const auto discOf = [this](int tracks) {
        return tracks == 2 ? twoTracks_.cuePath() : tones_.cuePath();
    };
    if (first)
        one.insert(discOf(first));
    if (second)
        two.insert(discOf(second));

    std::string error;
    auto medium = openMedium(named.toStdString(), &error);
    QVERIFY2(medium, error.c_str());
    Player player(std::move(medium));
    int tracks = opened == 1 ? first : second;
    if (tracks == 0) {
        QCOMPARE(player.mode(), Mode::NotReady);
        (opened == 1 ? one : two).insert(tones_.cuePath());
        QTRY_COMPARE_WITH_TIMEOUT(player.mode(), Mode::Stopped, 5000);
        tracks = 3;
    }
    const auto toc = player.toc();
    QVERIFY(toc);
    QCOMPARE(toc->tracks.size(), std::size_t(tracks));
    QCOMPARE(player.play(toc->tracks.back().start), Result::Ok);
    QVERIFY2(probe_->waitForTrack(tracks, 3000), "the drive's last track is not heard");
    QCOMPARE(player.stop(), Result::Ok);
}

// With no drive anywhere the open fails and says so.
void TestDrivePath::noDriveAtAll() {
    const QByteArray cdrom = qgetenv("QMARU_CDROM");
    qunsetenv("QMARU_CDROM");
    const auto restore = qScopeGuard([&] {
        if (!cdrom.isNull())
            qputenv("QMARU_CDROM", cdrom);
    });
    std::string error;
    QVERIFY(!openMedium({}, &error));
    QVERIFY2(error.find("No CD drive found") != std::string::npos, error.c_str());
}

QTEST_GUILESS_MAIN(TestDrivePath)
#include "tst_drivepath.moc"
