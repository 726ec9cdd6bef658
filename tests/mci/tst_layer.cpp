// The media control layer on its own: packed time values, positions over a table of contents,
// the device table, error texts in English and Japanese, and the "CDAudio" device's status and
// capabilities on generated disc images (with $QMARU_TEST_MEDIUM=drive, in the simulated drive).

#include "DiscImage.h"
#include "FakeMedium.h"
#include "OpenDevice.h"
#include "ScopedEnv.h"
#include "TestMedium.h"
#include "l10n/SystemTranslations.h"
#include "mci/CallWithDeadline.h"
#include "mci/DiscTime.h"
#include "mci/ErrorText.h"
#include "mci/Mci.h"
#include "mci/TimeFormat.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <atomic>
#include <future>
#include <sys/stat.h>

using namespace mci;
using cdaudio::Lsn;
using cdaudio::Toc;
using cdaudio::test::FakeMedium;
using testsupport::DiscImage;

// Lets a Toc be a column of a test table: addColumn<Toc> and QFETCH(Toc, ...) carry it in a
// QVariant. The macro has to stand outside any namespace.
Q_DECLARE_METATYPE(cdaudio::Toc)

namespace {

// Tracks of 3, 2 and 4 s at sectors 0, 225 and 375; the lead-out at 675.
const Toc kThree = FakeMedium::makeToc({225, 150, 300});
// The same with its last track a data track, as an enhanced CD has.
const Toc kDataLast = FakeMedium::makeToc({225, 150, 300}, {3});

// `toc` with its tracks numbered from `first` and moved `by` sectors on.
Toc Moved(Toc toc, int first, Lsn by) {
    // Expects a table whose tracks are numbered from 1. With `first` = 2, tracks 1, 2, 3 become 2,
    // 3, 4; lengths are not touched.
    for (cdaudio::Track& track : toc.tracks) {
        track.number += first - 1;
        track.start += by;
    }
    toc.firstTrack = first;
    toc.lastTrack += first - 1;
    // The lead-out moves along with the tracks, or the last track and the disc would change
    // length. kThree moved by 150 runs from sector 150 to 825, still 675 sectors.
    toc.leadout += by;
    return toc;
}

// Every code the layer and the "CDAudio" device hand out.
const QList<Error> kDeviceCodes = {
    MCIERR_INVALID_DEVICE_ID, MCIERR_UNRECOGNIZED_COMMAND,
    MCIERR_HARDWARE,          MCIERR_INVALID_DEVICE_NAME,
    MCIERR_DEVICE_NOT_READY,  MCIERR_UNSUPPORTED_FUNCTION,
    MCIERR_OUTOFRANGE,        MCIERR_FLAGS_NOT_COMPATIBLE,
    MCIERR_MISSING_PARAMETER, MCIERR_BAD_TIME_FORMAT,
    MCIERR_NO_MEDIA,
};

} // namespace

// Qt Test runs a slot once for each row that its `_data` partner sets up, or a single time where
// there is none. The first tests are pure arithmetic on tables of contents; the later ones send
// commands to devices.
class TestLayer : public QObject {
    Q_OBJECT

private slots:
    void tmsfPacking_data();
    void tmsfPacking();
    void msfPacking_data();
    void msfPacking();
    void framesToMsf_data();
    void framesToMsf();
    void framesToTmsf_data();
    void framesToTmsf();
    void discPositions_data();
    void discPositions();
    void lsnToPosition_data();
    void lsnToPosition();
    void positionToLsn_data();
    void positionToLsn();
    void discLengths_data();
    void discLengths();

    void unknownDeviceId_data();
    void unknownDeviceId();
    void openUnknownType_data();
    void openUnknownType();
    void openWithoutType();
    void openFailureCarriesDriverText_data();
    void openFailureCarriesDriverText();
    void callWithDeadline_data();
    void callWithDeadline();
    void closeRemovesDevice();

    void errorStrings_data();
    void errorStrings();
    void noTextForUnknownCode_data();
    void noTextForUnknownCode();
    void codesKeepTheirTexts();
    void systemTextsFollowTheLocale_data();
    void systemTextsFollowTheLocale();

    void statusItems_data();
    void statusItems();
    void statusOutOfRange_data();
    void statusOutOfRange();
    void timeFormats();
    void seekPositions_data();
    void seekPositions();
    void devCaps_data();
    void devCaps();
};

void TestLayer::tmsfPacking_data() {
    QTest::addColumn<unsigned>("track");
    QTest::addColumn<unsigned>("minutes");
    QTest::addColumn<unsigned>("seconds");
    QTest::addColumn<unsigned>("frames");
    QTest::addColumn<quint32>("packed");
    // The track sits in the lowest byte, then minutes, seconds and, in the top byte, frames. The
    // expected values are literals so that the byte order itself is tested, not just that packing
    // and unpacking agree.
    QTest::newRow("start of track 1") << 1u << 0u << 0u << 0u << 0x00000001u;
    QTest::newRow("track 12 at 10:00") << 12u << 10u << 0u << 0u << 0x00000A0Cu;
    // Read from the top byte down: 05 frames, 09 seconds, 03 minutes, track 02.
    QTest::newRow("3:09.05 into track 2") << 2u << 3u << 9u << 5u << 0x05090302u;
    QTest::newRow("99 tracks, 255 minutes") << 99u << 255u << 59u << 74u << 0x4A3BFF63u;
    // A field can hold any byte value. Packing does not limit seconds to 59 or frames to 74.
    QTest::newRow("all fields full") << 255u << 255u << 255u << 255u << 0xFFFFFFFFu;
}

void TestLayer::tmsfPacking() {
    QFETCH(unsigned, track);
    QFETCH(unsigned, minutes);
    QFETCH(unsigned, seconds);
    QFETCH(unsigned, frames);
    QFETCH(quint32, packed);
    QCOMPARE(MakeTmsf(track, minutes, seconds, frames), packed);
    // Unpacking the literal checks the accessors on their own, so a mistake in MakeTmsf cannot
    // hide one in them.
    QCOMPARE(TmsfTrack(packed), track);
    QCOMPARE(TmsfMinute(packed), minutes);
    QCOMPARE(TmsfSecond(packed), seconds);
    QCOMPARE(TmsfFrame(packed), frames);
}

void TestLayer::msfPacking_data() {
    QTest::addColumn<unsigned>("minutes");
    QTest::addColumn<unsigned>("seconds");
    QTest::addColumn<unsigned>("frames");
    QTest::addColumn<quint32>("packed");
    QTest::newRow("zero") << 0u << 0u << 0u << 0x000000u;
    // Without a track byte each field sits one byte lower than in TMSF: 03 minutes in the lowest
    // byte, 09 seconds above it.
    QTest::newRow("3:09") << 3u << 9u << 0u << 0x000903u;
    QTest::newRow("lead-in 0:02.00") << 0u << 2u << 0u << 0x000200u;
    QTest::newRow("255:59.74") << 255u << 59u << 74u << 0x4A3BFFu;
}

void TestLayer::msfPacking() {
    QFETCH(unsigned, minutes);
    QFETCH(unsigned, seconds);
    QFETCH(unsigned, frames);
    QFETCH(quint32, packed);
    QCOMPARE(MakeMsf(minutes, seconds, frames), packed);
    QCOMPARE(MsfMinute(packed), minutes);
    QCOMPARE(MsfSecond(packed), seconds);
    QCOMPARE(MsfFrame(packed), frames);
}

void TestLayer::framesToMsf_data() {
    QTest::addColumn<quint32>("frames");
    QTest::addColumn<quint32>("msf");
    QTest::newRow("none") << 0u << MakeMsf(0, 0, 0);
    QTest::newRow("one frame") << 1u << MakeMsf(0, 0, 1);
    QTest::newRow("one second") << 75u << MakeMsf(0, 1, 0);
    // 3:09 is 189 s, and 189 * 75 = 14175 frames.
    QTest::newRow("3:09") << quint32((3 * 60 + 9) * 75) << MakeMsf(3, 9, 0);
    QTest::newRow("74:59.74") << quint32((74 * 60 + 59) * 75 + 74) << MakeMsf(74, 59, 74);
    // The largest time the format can hold with ordinary seconds and frames: one frame more would
    // need 256 minutes, which no longer fits the byte.
    QTest::newRow("255:59.74") << quint32((255 * 60 + 59) * 75 + 74) << MakeMsf(255, 59, 74);
}

void TestLayer::framesToMsf() {
    QFETCH(quint32, frames);
    QFETCH(quint32, msf);
    QCOMPARE(FramesToMsf(frames), msf);
    // The way back must give the same count, as no precision is lost between frames and MSF.
    QCOMPARE(MsfToFrames(msf), frames);
}

void TestLayer::framesToTmsf_data() {
    QTest::addColumn<unsigned>("track");
    QTest::addColumn<quint32>("frames");
    QTest::addColumn<quint32>("tmsf");
    QTest::newRow("start of track 1") << 1u << 0u << 0x00000001u;
    QTest::newRow("track 2, one frame") << 2u << 1u << 0x01000002u;
    // Half a second would be 37.5 frames; 37 is 0x25 in the top byte.
    QTest::newRow("track 3, half a second") << 3u << 37u << 0x25000003u;
    QTest::newRow("track 4, 0:02.00") << 4u << 150u << 0x00020004u;
    // 14185 is 14175 frames for 3:09 plus 10 more, giving 0A, 09, 03 and track 0C.
    QTest::newRow("track 12, 3:09.10") << 12u << 14185u << 0x0A09030Cu;
    QTest::newRow("track 99, 74:59.74") << 99u << 337499u << 0x4A3B4A63u;
    QTest::newRow("track 1, 255:59.74") << 1u << 1151999u << 0x4A3BFF01u;
}

void TestLayer::framesToTmsf() {
    QFETCH(unsigned, track);
    QFETCH(quint32, frames);
    QFETCH(quint32, tmsf);
    QCOMPARE(FramesToTmsf(track, frames), tmsf);
    // TmsfToFrames ignores the track and gives the frames counted from that track's start. Turning
    // them into a sector of the disc takes a table of contents.
    QCOMPARE(TmsfToFrames(tmsf), frames);
}

void TestLayer::discPositions_data() {
    QTest::addColumn<Toc>("toc");
    QTest::addColumn<quint32>("format");
    QTest::addColumn<int>("lsn");
    QTest::addColumn<quint32>("position");
    QTest::newRow("TMSF start of the disc")
        << kThree << MCI_FORMAT_TMSF << 0 << MakeTmsf(1, 0, 0, 0);
    // Track 1 fills sectors 0 to 224, and 224 = 2 * 75 + 74. One sector on, the track changes and
    // the time starts again from zero.
    QTest::newRow("TMSF last frame of track 1")
        << kThree << MCI_FORMAT_TMSF << 224 << MakeTmsf(1, 0, 2, 74);
    QTest::newRow("TMSF start of track 2")
        << kThree << MCI_FORMAT_TMSF << 225 << MakeTmsf(2, 0, 0, 0);
    // 310 - 225 = 85 sectors into the track, which is 1 s and 10 frames.
    QTest::newRow("TMSF into track 2") << kThree << MCI_FORMAT_TMSF << 310 << MakeTmsf(2, 0, 1, 10);
    // No track begins at the lead-out, so sector 675 counts as 300 sectors, or 4 s, into track 3.
    // This end position is a valid one.
    QTest::newRow("TMSF the lead-out: the last track's end")
        << kThree << MCI_FORMAT_TMSF << 675 << MakeTmsf(3, 0, 4, 0);
    QTest::newRow("TMSF into a data track")
        << kDataLast << MCI_FORMAT_TMSF << 400 << MakeTmsf(3, 0, 0, 25);
    // The tracks keep their sectors and change just their numbers, so sector 310 lies in the
    // second track, now number 3.
    QTest::newRow("TMSF on a disc from track 2")
        << Moved(kThree, 2, 0) << MCI_FORMAT_TMSF << 310 << MakeTmsf(3, 0, 1, 10);
    QTest::newRow("TMSF 74:59.74 into a long track")
        << FakeMedium::makeToc({337500}) << MCI_FORMAT_TMSF << 337499 << MakeTmsf(1, 74, 59, 74);
    // MSF addresses count the two-second lead-in.
    QTest::newRow("MSF start of the disc") << kThree << MCI_FORMAT_MSF << 0 << MakeMsf(0, 2, 0);
    // 480 + 150 = 630 sectors, which is 8 s and 30 frames.
    QTest::newRow("MSF into track 3") << kThree << MCI_FORMAT_MSF << 480 << MakeMsf(0, 8, 30);
    QTest::newRow("MSF the lead-out") << kThree << MCI_FORMAT_MSF << 675 << MakeMsf(0, 11, 0);
    // The lead-in carries over into the minutes: 337499 + 150 = 337649 frames, or 75:01.74.
    QTest::newRow("MSF 74:59.74 into a long track")
        << FakeMedium::makeToc({337500}) << MCI_FORMAT_MSF << 337499 << MakeMsf(75, 1, 74);
    // Milliseconds count from sector 0, without the lead-in that MSF adds.
    QTest::newRow("ms start of the disc") << kThree << MCI_FORMAT_MILLISECONDS << 0 << 0u;
    QTest::newRow("ms one second") << kThree << MCI_FORMAT_MILLISECONDS << 75 << 1000u;
    // A frame lasts 13 1/3 ms, so three frames are the shortest run that makes whole milliseconds.
    // The millisecond rows here use multiples of three frames because others would not survive the
    // way back.
    QTest::newRow("ms three frames") << kThree << MCI_FORMAT_MILLISECONDS << 3 << 40u;
    QTest::newRow("ms the lead-out") << kThree << MCI_FORMAT_MILLISECONDS << 675 << 9000u;
}

// Both ways: a position read back from a sector names that sector again.
void TestLayer::discPositions() {
    QFETCH(Toc, toc);
    QFETCH(quint32, format);
    QFETCH(int, lsn);
    QFETCH(quint32, position);
    QCOMPARE(LsnToPosition(toc, format, lsn), position);
    // No row expects -1, so a conversion that reports success without storing a sector fails
    // below.
    Lsn back = -1;
    QCOMPARE(PositionToLsn(toc, format, position, &back), Error(0));
    QCOMPARE(back, lsn);
}

// These sectors lie outside the disc or lose precision, so they are tested in one direction and
// kept apart from the round trips of discPositions.
void TestLayer::lsnToPosition_data() {
    QTest::addColumn<Toc>("toc");
    QTest::addColumn<quint32>("format");
    QTest::addColumn<int>("lsn");
    QTest::addColumn<quint32>("position");
    // 750 - 375 = 375 sectors, or 5 s: the last track is taken to run on beyond its real length of
    // 4 s.
    QTest::newRow("TMSF past the lead-out: on in the last track")
        << kThree << MCI_FORMAT_TMSF << 750 << MakeTmsf(3, 0, 5, 0);
    // The first track starts at sector 150 here. Sector 20 lies before it and is reported as that
    // track's start, not as a negative time.
    QTest::newRow("TMSF before the first track: its start")
        << Moved(kThree, 1, 150) << MCI_FORMAT_TMSF << 20 << MakeTmsf(1, 0, 0, 0);
    // With no track to place the sector in, the whole packed value is 0, so even the track byte is
    // empty.
    QTest::newRow("TMSF on a disc of no tracks") << Toc{1, 0, {}, 0} << MCI_FORMAT_TMSF << 20 << 0u;
    // -200 + 150 is still negative. The result is unsigned, so without the clamp to 0 it would
    // wrap to a huge address.
    QTest::newRow("MSF before the lead-in: 0")
        << kThree << MCI_FORMAT_MSF << -200 << MakeMsf(0, 0, 0);
    // 13 1/3 ms is cut to 13. Taken back, 13 ms names sector 0 and not sector 1, as a row of
    // positionToLsn_data shows.
    QTest::newRow("ms one frame: whole milliseconds")
        << kThree << MCI_FORMAT_MILLISECONDS << 1 << 13u;
    QTest::newRow("ms before sector 0: 0") << kThree << MCI_FORMAT_MILLISECONDS << -1 << 0u;
}

void TestLayer::lsnToPosition() {
    QFETCH(Toc, toc);
    QFETCH(quint32, format);
    QFETCH(int, lsn);
    QFETCH(quint32, position);
    QCOMPARE(LsnToPosition(toc, format, lsn), position);
}

void TestLayer::positionToLsn_data() {
    QTest::addColumn<Toc>("toc");
    QTest::addColumn<quint32>("format");
    QTest::addColumn<quint32>("position");
    QTest::addColumn<Error>("error");
    QTest::addColumn<int>("lsn");
    // Track 0 is accepted when naming a position and means the first track: 1 s into it is sector
    // 75.
    QTest::newRow("TMSF track 0: the first track")
        << kThree << MCI_FORMAT_TMSF << MakeTmsf(0, 0, 1, 0) << Error(0) << 75;
    // A number below the disc's first track is raised to that track.
    QTest::newRow("TMSF track 1 on a disc from track 2: track 2")
        << Moved(kThree, 2, 0) << MCI_FORMAT_TMSF << MakeTmsf(1, 0, 1, 0) << Error(0) << 75;
    // Numbers above the last track are refused, unlike those below the first.
    QTest::newRow("TMSF track 4 of 3")
        << kThree << MCI_FORMAT_TMSF << MakeTmsf(4, 0, 0, 0) << MCIERR_OUTOFRANGE << -1;
    QTest::newRow("TMSF track 255")
        << kThree << MCI_FORMAT_TMSF << MakeTmsf(255, 0, 0, 0) << MCIERR_OUTOFRANGE << -1;
    // The time is simply added to the track's start: 225 + 225 = 450, which is 1 s into track 3.
    QTest::newRow("TMSF past a track's end: on in the next")
        << kThree << MCI_FORMAT_TMSF << MakeTmsf(2, 0, 3, 0) << Error(0) << 450;
    // 375 + 301 = 676, one sector beyond the lead-out at 675. The lead-out itself is still
    // accepted.
    QTest::newRow("TMSF past the lead-out")
        << kThree << MCI_FORMAT_TMSF << MakeTmsf(3, 0, 4, 1) << MCIERR_OUTOFRANGE << -1;
    QTest::newRow("TMSF into a data track")
        << kDataLast << MCI_FORMAT_TMSF << MakeTmsf(3, 0, 1, 0) << Error(0) << 450;
    // 0:01.74 is 149 frames, one short of the 150 of the lead-in, so it would be sector -1.
    QTest::newRow("MSF inside the lead-in")
        << kThree << MCI_FORMAT_MSF << MakeMsf(0, 1, 74) << MCIERR_OUTOFRANGE << -1;
    // 11 s and 1 frame is 826, and 826 - 150 = 676, one past the lead-out.
    QTest::newRow("MSF past the lead-out")
        << kThree << MCI_FORMAT_MSF << MakeMsf(0, 11, 1) << MCIERR_OUTOFRANGE << -1;
    // 13 * 75 / 1000 = 0.975, cut down to sector 0.
    QTest::newRow("ms part of a frame: its start")
        << kThree << MCI_FORMAT_MILLISECONDS << 13u << Error(0) << 0;
    // 9013 * 75 / 1000 = 675.975, which is cut to the lead-out. The next millisecond gives 676.05
    // and is out of range.
    QTest::newRow("ms the lead-out's last millisecond")
        << kThree << MCI_FORMAT_MILLISECONDS << 9013u << Error(0) << 675;
    QTest::newRow("ms past the lead-out")
        << kThree << MCI_FORMAT_MILLISECONDS << 9014u << MCIERR_OUTOFRANGE << -1;
    // This value times 75 does not fit in 32 bits. The answer must be a refusal, not some sector
    // taken from a wrapped product.
    QTest::newRow("ms the largest value")
        << kThree << MCI_FORMAT_MILLISECONDS << 0xFFFFFFFFu << MCIERR_OUTOFRANGE << -1;
}

void TestLayer::positionToLsn() {
    QFETCH(Toc, toc);
    QFETCH(quint32, format);
    QFETCH(quint32, position);
    QFETCH(Error, error);
    QFETCH(int, lsn);
    Lsn found = -1; // left alone on failure
    QCOMPARE(PositionToLsn(toc, format, position, &found), error);
    QCOMPARE(found, lsn);
}

void TestLayer::discLengths_data() {
    QTest::addColumn<Toc>("toc");
    QTest::addColumn<quint32>("format");
    QTest::addColumn<unsigned>("track"); // 0: the whole disc
    QTest::addColumn<quint32>("length");
    // A TMSF length is MSF, and no length counts the lead-in.
    QTest::newRow("TMSF track 1") << kThree << MCI_FORMAT_TMSF << 1u << MakeMsf(0, 3, 0);
    // The last track has no successor to end it, so its end is the lead-out: 675 - 375 = 300
    // sectors, 4 s.
    QTest::newRow("TMSF the last track, to the lead-out")
        << kThree << MCI_FORMAT_TMSF << 3u << MakeMsf(0, 4, 0);
    QTest::newRow("TMSF the disc") << kThree << MCI_FORMAT_TMSF << 0u << MakeMsf(0, 9, 0);
    QTest::newRow("MSF track 2") << kThree << MCI_FORMAT_MSF << 2u << MakeMsf(0, 2, 0);
    QTest::newRow("ms the last track") << kThree << MCI_FORMAT_MILLISECONDS << 3u << 4000u;
    QTest::newRow("ms the disc") << kThree << MCI_FORMAT_MILLISECONDS << 0u << 9000u;
    // The disc is measured from its first track, not from sector 0: 825 - 150 = 675 sectors, still
    // 9 s.
    QTest::newRow("the disc from a first track at 0:02")
        << Moved(kThree, 1, 150) << MCI_FORMAT_MSF << 0u << MakeMsf(0, 9, 0);
    // A data track counts towards the disc's length like an audio one.
    QTest::newRow("the disc with its data track")
        << kDataLast << MCI_FORMAT_MSF << 0u << MakeMsf(0, 9, 0);
    QTest::newRow("the data track") << kDataLast << MCI_FORMAT_MSF << 3u << MakeMsf(0, 4, 0);
    // Tracks are looked up by number, so the third track of this disc is asked for as 4.
    QTest::newRow("the last track of a disc from track 2")
        << Moved(kThree, 2, 0) << MCI_FORMAT_TMSF << 4u << MakeMsf(0, 4, 0);
}

void TestLayer::discLengths() {
    QFETCH(Toc, toc);
    QFETCH(quint32, format);
    QFETCH(unsigned, track);
    QFETCH(quint32, length);
    // Stands for track 0, the whole disc; a row that names a track replaces it below.
    Lsn frames = DiscLength(toc);
    if (track != 0) {
        const cdaudio::Track* found = FindTrack(toc, track);
        // FindTrack gives null for a number the disc lacks, so this has to come before the length
        // is read.
        QVERIFY(found);
        frames = found->length;
    }
    // The format decides the unit: MSF for both TMSF and MSF, and plain milliseconds otherwise.
    QCOMPARE(FramesToLength(format, frames), length);
}

void TestLayer::unknownDeviceId_data() {
    QTest::addColumn<DeviceId>("id");
    QTest::addColumn<int>("command");
    QTest::newRow("id 0, status") << DeviceId(0) << int(Command::Status);
    QTest::newRow("id 0, close") << DeviceId(0) << int(Command::Close);
    // Relies on ids this high not having been handed out by the few devices this program opens.
    QTest::newRow("never opened, play") << DeviceId(40000) << int(Command::Play);
    QTest::newRow("never opened, set") << DeviceId(40001) << int(Command::Set);
}

void TestLayer::unknownDeviceId() {
    QFETCH(DeviceId, id);
    QFETCH(int, command);
    Params params;
    // The item and its flag suit Status but are sent with every row's command. The unknown id must
    // be what is reported, whatever the rest of the request says.
    params.item = MCI_STATUS_MODE;
    // An arbitrary mark: a command that fails on its id must leave the caller's result field
    // alone.
    params.returnValue = 77;
    QCOMPARE(SendCommand(id, Command(command), MCI_WAIT | MCI_STATUS_ITEM, params),
             MCIERR_INVALID_DEVICE_ID);
    QCOMPARE(params.returnValue, 77u);
}

void TestLayer::openUnknownType_data() {
    QTest::addColumn<QString>("type");
    QTest::newRow("empty") << QString();
    QTest::newRow("WaveAudio") << QStringLiteral("WaveAudio");
    // The whole name has to match; beginning with a known type is not enough.
    QTest::newRow("near miss") << QStringLiteral("CDAudio2");
}

void TestLayer::openUnknownType() {
    QFETCH(QString, type);
    Params params;
    params.deviceType = type;
    QCOMPARE(SendCommand(0, Command::Open, MCI_WAIT | MCI_OPEN_TYPE, params),
             MCIERR_INVALID_DEVICE_NAME);
    // A failed open hands out no id.
    QCOMPARE(params.deviceId, DeviceId(0));
    const auto text = ErrorString(MCIERR_INVALID_DEVICE_NAME);
    QVERIFY(text);
    QVERIFY(!text->isEmpty());
}

void TestLayer::openWithoutType() {
    Params params;
    params.deviceType = QStringLiteral("CDAudio");
    // The type is filled in, but MCI_OPEN_TYPE is not passed. The flags say which fields count, so
    // the type is reported as missing rather than used.
    QCOMPARE(SendCommand(0, Command::Open, MCI_WAIT, params), MCIERR_MISSING_PARAMETER);
    QCOMPARE(params.deviceId, DeviceId(0));
}

void TestLayer::openFailureCarriesDriverText_data() {
    QTest::addColumn<QString>("kind"); // what the name stands for
    QTest::addColumn<QString>("content");
    QTest::addColumn<QString>("expected");
    // "none" matches no branch in the test, so nothing is created under the path.
    QTest::newRow("missing file") << "none" << QString() << QStringLiteral("no such drive or file");
    // The sheet is there but the data file it names is not, so the open gets further than for a
    // missing sheet and still fails.
    QTest::newRow("damaged image")
        << "file" << QStringLiteral("FILE \"gone.bin\" BINARY\n  TRACK 01 AUDIO\n")
        << QStringLiteral("Cannot open");
    // A folder stands for the one sheet it holds.
    QTest::newRow("a folder of no sheet")
        << "folder" << QString() << QStringLiteral("no cue sheet");
    // Opening either would wait for a writer or read forever.
    QTest::newRow("a named pipe") << "fifo" << QString()
                                  << QStringLiteral("neither a CD drive nor a disc image file");
    QTest::newRow("a character device")
        << "/dev/zero" << QString() << QStringLiteral("neither a CD drive nor a disc image file");
}

void TestLayer::openFailureCarriesDriverText() {
    QFETCH(QString, kind);
    QFETCH(QString, content);
    QFETCH(QString, expected);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // The file, the folder and the pipe all take this one name, so the extension says nothing
    // about what is really there.
    QString path = dir.filePath(QStringLiteral("broken.cue"));
    if (kind == QLatin1String("file")) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The QFile closes at the end of this block, which writes its contents out before the
        // device reads them.
        file.write(content.toUtf8());
    } else if (kind == QLatin1String("folder")) {
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("broken.cue")));
    } else if (kind == QLatin1String("fifo")) {
        // The owner may read and write the pipe, so permissions are not what makes the open fail.
        // Nothing writes to it, so a blocking open would hang the test here.
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    } else if (kind.startsWith(QLatin1Char('/'))) {
        // A kind that starts with a slash is itself the path to open.
        path = kind;
    }
    OpenDevice device(path);
    QCOMPARE(device.Id(), DeviceId(0));
    // One code covers every row. What went wrong is told by the text alone, which is put together
    // from the reason and the path and so cannot be a fixed string per code.
    QCOMPARE(device.OpenError(), MCIERR_CDA_OPEN_REFUSED);
    const auto text = ErrorString(device.OpenError());
    QVERIFY(text);
    QVERIFY2(text->contains(expected), qPrintable(*text));
    QVERIFY2(text->contains(path), qPrintable(*text));
}

void TestLayer::callWithDeadline_data() {
    QTest::addColumn<bool>("answers");
    QTest::newRow("answers in time") << true;
    QTest::newRow("hangs past the deadline") << false;
}

void TestLayer::callWithDeadline() {
    QFETCH(bool, answers);
    // A result that counts its own end, so a late one is seen to go.
    struct Result {
        // Holds a pointer because the counter must outlive the object, which may end on another
        // thread.
        explicit Result(std::atomic<int>* ended)
            : ended_(ended) {}
        // The moved-from object gives up its pointer and counts nothing when it ends. However
        // often the result is moved on its way out, the counter goes up once.
        Result(Result&& other) noexcept
            : ended_(std::exchange(other.ended_, nullptr)) {}
        ~Result() {
            if (ended_)
                ++*ended_;
        }
        std::atomic<int>* ended_;
    };
    // Atomic because a late result is counted on the call's own thread while this one reads it.
    std::atomic<int> ended{0};
    std::promise<void> release;
    // A shared_future can be copied into the callable; a plain future could just be moved.
    std::shared_future<void> released = release.get_future().share();
    // Released beforehand, the call returns at once. Otherwise it blocks until the test lets it
    // go.
    if (answers)
        release.set_value();

    QElapsedTimer clock;
    clock.start();
    auto result = CallWithDeadline(
        [&ended, released] {
            released.wait();
            return Result(&ended);
        },
        std::chrono::milliseconds(answers ? 10000 : 200));
    // 5 s lies between the two deadlines. In the answering row it shows that the 10 s were not
    // waited out; in the hanging row, that the caller came back after about 200 ms without the
    // call having ended.
    QVERIFY(clock.elapsed() < 5000);
    QCOMPARE(result.has_value(), answers);
    if (answers) {
        // The result is still held in the optional, so nothing has ended yet; reset() ends it and
        // the count becomes 1.
        QCOMPARE(ended.load(), 0);
        result.reset();
        QCOMPARE(ended.load(), 1);
        return;
    }
    // The hung call ends later on its own thread, and what it made goes with it.
    QCOMPARE(ended.load(), 0);
    // Must happen before the test ends, or the waiting thread would stay blocked for good.
    release.set_value();
    // Also keeps `ended` alive long enough: the late result writes to this local variable, so the
    // test may not return before it has done so.
    QTRY_COMPARE(ended.load(), 1);
}

void TestLayer::closeRemovesDevice() {
    const DiscImage image(QStringList{"2"});
    QVERIFY2(image.isValid(), qPrintable(image.error()));
    Params open;
    open.deviceType = QStringLiteral("cdaudio"); // the type's name is not case-sensitive
    // MCI_OPEN_ELEMENT below is what makes this name count. The device opens the image rather than
    // a drive.
    open.elementName = image.cuePath();
    QCOMPARE(SendCommand(0, Command::Open, MCI_WAIT | MCI_OPEN_TYPE | MCI_OPEN_ELEMENT, open),
             Error(0));
    const DeviceId id = open.deviceId;
    QVERIFY(id != 0);
    Params status;
    status.item = MCI_STATUS_MODE;
    QCOMPARE(SendCommand(id, Command::Status, MCI_WAIT | MCI_STATUS_ITEM, status), Error(0));
    QCOMPARE(status.returnValue, MCI_MODE_STOP);

    Params close;
    QCOMPARE(SendCommand(id, Command::Close, MCI_WAIT, close), Error(0));
    // The same request that worked a moment ago now fails on its id.
    QCOMPARE(SendCommand(id, Command::Status, MCI_WAIT | MCI_STATUS_ITEM, status),
             MCIERR_INVALID_DEVICE_ID);
    // Closing twice is reported, not quietly accepted.
    QCOMPARE(SendCommand(id, Command::Close, MCI_WAIT, close), MCIERR_INVALID_DEVICE_ID);

    // Ids are not handed out twice.
    OpenDevice again(image.cuePath());
    QVERIFY(again.Id() != 0);
    // The same image opened again gets a new id, so a stale id kept by a caller cannot reach the
    // new device.
    QVERIFY(again.Id() != id);
}

void TestLayer::errorStrings_data() {
    QTest::addColumn<Error>("code");
    // One row per code, named by its number, so a failure shows which code it was.
    for (const Error code : kDeviceCodes)
        QTest::addRow("%u", unsigned(code)) << code;
}

void TestLayer::errorStrings() {
    QFETCH(Error, code);
    const auto text = ErrorString(code);
    QVERIFY(text);
    QVERIFY(!text->trimmed().isEmpty());
    // The error box adds the full stop.
    QVERIFY2(!text->endsWith(QChar(u'。')) && !text->endsWith(QChar(u'.')), qPrintable(*text));
    // Each code says something of its own.
    for (const Error other : kDeviceCodes) {
        // A shared text would leave the user unable to tell two errors apart, so every pair of
        // different codes is compared.
        if (other != code)
            QVERIFY2(ErrorString(other) != text, qPrintable(QString::number(other)));
    }
}

void TestLayer::noTextForUnknownCode_data() {
    QTest::addColumn<Error>("code");
    // Success has no text either: 0 is not an error to describe.
    QTest::newRow("success") << Error(0);
    QTest::newRow("below the first code") << Error(1);
    QTest::newRow("gap between codes") << Error(258);
    QTest::newRow("just below the driver's codes") << Error(MCIERR_CUSTOM_DRIVER_BASE - 1);
    QTest::newRow("driver code never handed out") << Error(0x7FFFFFF0);
}

void TestLayer::noTextForUnknownCode() {
    QFETCH(Error, code);
    // An unknown code gives no value at all rather than an empty string, so a caller can choose a
    // text of its own.
    QCOMPARE(ErrorString(code), std::nullopt);
}

void TestLayer::codesKeepTheirTexts() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString missing = dir.filePath(QStringLiteral("missing.cue"));
    const QString refusedText =
        QStringLiteral("Cannot open \"%1\": no such drive or file.").arg(missing);
    // The temporary device is gone by the end of this statement. The text is asked for afterwards,
    // so it cannot depend on the device that failed.
    const Error refused = OpenDevice(missing).OpenError();
    QCOMPARE(ErrorString(refused), refusedText);

    // Many more failures of other kinds, each kind always its one code.
    const DiscImage image(QStringList{"2"});
    QVERIFY2(image.isValid(), qPrintable(image.error()));
    OpenDevice device(image.cuePath());
    QVERIFY(device.Id() != 0);
    // Points the sound client at a socket that does not exist, so Play fails in the same way
    // whether or not the machine has a sound server running.
    const ScopedEnv dead("PULSE_SERVER",
                         ("unix:" + dir.filePath(QStringLiteral("no-server"))).toLocal8Bit());
    Params play;
    const Error noServer = SendCommand(device.Id(), Command::Play, 0, play);
    QVERIFY(noServer != 0);
    const auto noServerText = ErrorString(noServer);
    QVERIFY(noServerText);
    // Without a name the text speaks of the drive or image in general; with one it quotes the
    // path. These are two codes, and the second argument is the number of seconds the text
    // mentions.
    const Error unanswered = OpenUnanswered(QString(), 15);
    const Error namedUnanswered = OpenUnanswered(QStringLiteral("/dev/sr1"), 15);
    // A set drops duplicates, so a size of 4 proves the four codes distinct.
    QCOMPARE((QSet<Error>{refused, noServer, unanswered, namedUnanswered}).size(), 4);
    // Repetition shows that codes are reused and not newly made for each failure, and that many
    // later failures do not push out the texts of earlier ones.
    for (int i = 0; i < 40; ++i) {
        QCOMPARE(SendCommand(device.Id(), Command::Play, 0, play), noServer);
        QCOMPARE(OpenUnanswered(QString(), 15), unanswered);
        QCOMPARE(OpenUnanswered(QStringLiteral("/dev/sr1"), 15), namedUnanswered);
    }
    QCOMPARE(ErrorString(noServer), noServerText);
    // This code was last handed out before the loop, and its text, path included, is still the
    // same.
    QCOMPARE(ErrorString(refused), refusedText);
    QCOMPARE(ErrorString(unanswered),
             QStringLiteral("The CD drive or disc image does not answer (given up after 15 s)."));
    QCOMPARE(ErrorString(namedUnanswered),
             QStringLiteral("Cannot open \"/dev/sr1\": it does not answer (given up after 15 s)."));
}

void TestLayer::systemTextsFollowTheLocale_data() {
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("sheet");    // written to the .cue opened; "-": none, "play": a disc
    QTest::addColumn<QString>("expected"); // %1: the .cue's path

    // Each kind becomes three rows: the C locale and en_US expect the English text, ja_JP the
    // Japanese one.
    const struct {
        const char* kind;
        QString sheet;
        QString english;
        QString japanese;
    } kinds[] = {
        {"missing file", QStringLiteral("-"),
         QStringLiteral("Cannot open \"%1\": no such drive or file."),
         QStringLiteral("「%1」を開けません: そのようなドライブもファイルもありません")},
        {"a sheet line out of place", QStringLiteral("REM x\nTRACK 01 AUDIO\n"),
         QStringLiteral(
             "Cannot open \"%1\" as a disc image: a TRACK line before any FILE line (line 2)."),
         QStringLiteral("「%1」をディスクイメージとして開けません: FILE 行より前に TRACK "
                        "行があります (2 行目)")},
        {"a sheet of no tracks", QStringLiteral("FILE \"disc.bin\" BINARY\n"),
         QStringLiteral("The disc image \"%1\" is damaged: the sheet has no tracks."),
         QStringLiteral(
             "ディスクイメージ「%1」は壊れています: キューシートにトラックがありません")},
        {"an audio file missing",
         QStringLiteral("FILE \"gone.wav\" WAVE\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n"),
         QStringLiteral("Cannot open \"%1\" as a disc image: the file \"gone.wav\" it names is "
                        "missing."),
         QStringLiteral("「%1」をディスクイメージとして開けません: "
                        "指定されたファイル「gone.wav」がありません")},
        {"no sound server", QStringLiteral("play"),
         // The media control layer's own text, the same in every locale.
         QStringLiteral("サウンドサーバに接続できません"),
         QStringLiteral("サウンドサーバに接続できません")},
    };
    for (const auto& kind : kinds) {
        QTest::addRow("%s, C", kind.kind) << QStringLiteral("C") << kind.sheet << kind.english;
        QTest::addRow("%s, en_US", kind.kind)
            << QStringLiteral("en_US") << kind.sheet << kind.english;
        QTest::addRow("%s, ja_JP", kind.kind)
            << QStringLiteral("ja_JP") << kind.sheet << kind.japanese;
    }
}

void TestLayer::systemTextsFollowTheLocale() {
    QFETCH(QString, locale);
    QFETCH(QString, sheet);
    QFETCH(QString, expected);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("disc.cue"));
    Error code = 0;
    if (sheet == QLatin1String("play")) {
        const DiscImage image(QStringList{"2"});
        QVERIFY2(image.isValid(), qPrintable(image.error()));
        // The device lives in this block alone and is closed before the text is read; the code is
        // kept outside.
        OpenDevice device(image.cuePath());
        QVERIFY(device.Id() != 0);
        const ScopedEnv dead("PULSE_SERVER",
                             ("unix:" + dir.filePath(QStringLiteral("no-server"))).toLocal8Bit());
        Params play;
        code = SendCommand(device.Id(), Command::Play, 0, play);
    } else {
        // "-" writes nothing, so the path stays missing and the open fails for that reason.
        if (sheet != QLatin1String("-")) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(sheet.toUtf8());
        }
        // The failure happens before any translation is loaded. A text fixed at that point would
        // be English in the ja_JP rows and fail them.
        code = OpenDevice(path).OpenError();
    }
    QVERIFY(code != 0);

    // The text is made as it is read, in the language of that moment.
    const bool translated =
        l10n::loadSystemTranslations(QLocale(locale), {QStringLiteral(QMARU_BUILD_TRANSLATIONS)});
    const auto text = ErrorString(code);
    // Goes back to untranslated texts before the checks: a failing QCOMPARE returns from the test
    // at once and would leave Japanese texts behind for the tests that follow.
    l10n::loadSystemTranslations(QLocale::c(), {});
    // Just ja_JP finds a translation to load. For en_US the call returns false and the English
    // source texts are used.
    QCOMPARE(translated, locale == QLatin1String("ja_JP"));
    // Texts without a %1, such as the sound server's, pass through unchanged.
    QCOMPARE(text, QString(expected).replace(QLatin1String("%1"), path));
}

void TestLayer::statusItems_data() {
    QTest::addColumn<QStringList>("lengths");
    QTest::addColumn<quint32>("item");
    QTest::addColumn<int>("track"); // 0: without MCI_TRACK
    QTest::addColumn<quint32>("format");
    QTest::addColumn<quint32>("expected");

    const QStringList three{"3:09", "2", "4"}; // tracks at sectors 0, 14175, 14325; 14625 end
    QTest::newRow("tracks") << three << MCI_STATUS_NUMBER_OF_TRACKS << 0 << MCI_FORMAT_TMSF << 3u;
    QTest::newRow("current track")
        << three << MCI_STATUS_CURRENT_TRACK << 0 << MCI_FORMAT_TMSF << 1u;
    QTest::newRow("media present")
        << three << MCI_STATUS_MEDIA_PRESENT << 0 << MCI_FORMAT_TMSF << 1u;
    QTest::newRow("ready") << three << MCI_STATUS_READY << 0 << MCI_FORMAT_TMSF << 1u;
    QTest::newRow("mode") << three << MCI_STATUS_MODE << 0 << MCI_FORMAT_TMSF << MCI_MODE_STOP;

    QTest::newRow("TMSF start 1") << three << MCI_STATUS_POSITION << 1 << MCI_FORMAT_TMSF
                                  << MakeTmsf(1, 0, 0, 0);
    QTest::newRow("TMSF start 3") << three << MCI_STATUS_POSITION << 3 << MCI_FORMAT_TMSF
                                  << MakeTmsf(3, 0, 0, 0);
    QTest::newRow("TMSF position")
        << three << MCI_STATUS_POSITION << 0 << MCI_FORMAT_TMSF << MakeTmsf(1, 0, 0, 0);
    QTest::newRow("TMSF length 1")
        << three << MCI_STATUS_LENGTH << 1 << MCI_FORMAT_TMSF << MakeMsf(3, 9, 0);
    QTest::newRow("TMSF length 3")
        << three << MCI_STATUS_LENGTH << 3 << MCI_FORMAT_TMSF << MakeMsf(0, 4, 0);
    // 14625 sectors are 195 s, or 3:15.
    QTest::newRow("TMSF disc length")
        << three << MCI_STATUS_LENGTH << 0 << MCI_FORMAT_TMSF << MakeMsf(3, 15, 0);

    // MSF addresses count the two-second lead-in.
    QTest::newRow("MSF start 1") << three << MCI_STATUS_POSITION << 1 << MCI_FORMAT_MSF
                                 << MakeMsf(0, 2, 0);
    // Track 2 starts at 14175; with 150 for the lead-in that is 14325 sectors, 191 s, or 3:11.
    QTest::newRow("MSF start 2") << three << MCI_STATUS_POSITION << 2 << MCI_FORMAT_MSF
                                 << MakeMsf(3, 11, 0);
    QTest::newRow("MSF start 3") << three << MCI_STATUS_POSITION << 3 << MCI_FORMAT_MSF
                                 << MakeMsf(3, 13, 0);
    QTest::newRow("MSF length 2") << three << MCI_STATUS_LENGTH << 2 << MCI_FORMAT_MSF
                                  << MakeMsf(0, 2, 0);
    QTest::newRow("MSF disc length")
        << three << MCI_STATUS_LENGTH << 0 << MCI_FORMAT_MSF << MakeMsf(3, 15, 0);

    // The same start in milliseconds leaves out the lead-in: 14175 / 75 = 189 s.
    QTest::newRow("ms start 2") << three << MCI_STATUS_POSITION << 2 << MCI_FORMAT_MILLISECONDS
                                << 189000u;
    QTest::newRow("ms length 1") << three << MCI_STATUS_LENGTH << 1 << MCI_FORMAT_MILLISECONDS
                                 << 189000u;
    QTest::newRow("ms disc length")
        << three << MCI_STATUS_LENGTH << 0 << MCI_FORMAT_MILLISECONDS << 195000u;

    // 99 is the highest track number a CD allows.
    QStringList ninetyNine;
    for (int i = 0; i < 99; ++i)
        ninetyNine << QStringLiteral("1");
    QTest::newRow("99 tracks") << ninetyNine << MCI_STATUS_NUMBER_OF_TRACKS << 0 << MCI_FORMAT_TMSF
                               << 99u;
    QTest::newRow("99: TMSF start 99")
        << ninetyNine << MCI_STATUS_POSITION << 99 << MCI_FORMAT_TMSF << MakeTmsf(99, 0, 0, 0);
    // 98 one-second tracks come before it, and the lead-in adds 2 s: 100 s, or 1:40. The disc
    // length in the next row is 99 s, as it leaves the lead-in out.
    QTest::newRow("99: MSF start 99")
        << ninetyNine << MCI_STATUS_POSITION << 99 << MCI_FORMAT_MSF << MakeMsf(1, 40, 0);
    QTest::newRow("99: disc length")
        << ninetyNine << MCI_STATUS_LENGTH << 0 << MCI_FORMAT_TMSF << MakeMsf(1, 39, 0);
}

void TestLayer::statusItems() {
    QFETCH(QStringList, lengths);
    QFETCH(quint32, item);
    QFETCH(int, track);
    QFETCH(quint32, format);
    QFETCH(quint32, expected);
    DiscImage::Layout layout;
    layout.lengths = lengths;
    layout.toneSeconds = 0; // only the TOC matters
    const DiscImage image(layout);
    QVERIFY2(image.isValid(), qPrintable(image.error()));
    // Insert gives the name to open, so the same rows serve an image opened directly and one in
    // the simulated drive.
    OpenDevice device(testmedium::Insert(image.cuePath()));
    QCOMPARE(device.OpenError(), Error(0));
    // Values are given in the device's current format, so it has to be set before the query.
    QCOMPARE(device.SetTimeFormat(format), Error(0));
    // Starts as an error, so the check below also proves that the call reported success.
    Error error = 1;
    // Track 0 in the table becomes "no track given", which asks about the disc as a whole or the
    // current position.
    const std::uint32_t value = device.Status(
        item, track ? std::optional<unsigned>(unsigned(track)) : std::nullopt, &error);
    QCOMPARE(error, Error(0));
    QCOMPARE(value, expected);
}

void TestLayer::statusOutOfRange_data() {
    QTest::addColumn<quint32>("item");
    QTest::addColumn<unsigned>("track");
    // Here 0 really is passed as a track number and is refused. A TMSF position to seek to is more
    // lenient and takes track 0 as the first track.
    QTest::newRow("start of track 0") << MCI_STATUS_POSITION << 0u;
    QTest::newRow("start of track 4 of 3") << MCI_STATUS_POSITION << 4u;
    QTest::newRow("length of track 4 of 3") << MCI_STATUS_LENGTH << 4u;
    QTest::newRow("length of track 255") << MCI_STATUS_LENGTH << 255u;
}

void TestLayer::statusOutOfRange() {
    QFETCH(quint32, item);
    QFETCH(unsigned, track);
    const DiscImage image(QStringList{"1", "1", "1"});
    QVERIFY2(image.isValid(), qPrintable(image.error()));
    OpenDevice device(testmedium::Insert(image.cuePath()));
    QCOMPARE(device.SetTimeFormat(MCI_FORMAT_TMSF), Error(0));
    // Starts as success, so the code must come from the call itself. The value returned is of no
    // interest when the query fails.
    Error error = 0;
    device.Status(item, track, &error);
    QCOMPARE(error, MCIERR_OUTOFRANGE);
}

void TestLayer::timeFormats() {
    const DiscImage image(QStringList{"1"});
    QVERIFY2(image.isValid(), qPrintable(image.error()));
    OpenDevice device(testmedium::Insert(image.cuePath()));
    Error error = 1;
    QCOMPARE(device.Status(MCI_STATUS_TIME_FORMAT, std::nullopt, &error),
             MCI_FORMAT_MILLISECONDS); // a new device counts in milliseconds
    QCOMPARE(error, Error(0));
    for (const std::uint32_t format : {MCI_FORMAT_TMSF, MCI_FORMAT_MSF, MCI_FORMAT_MILLISECONDS}) {
        QCOMPARE(device.SetTimeFormat(format), Error(0));
        QCOMPARE(device.Status(MCI_STATUS_TIME_FORMAT, std::nullopt, &error), format);
    }
    // The loop ends on milliseconds, which is also the starting format. Switching to TMSF first
    // makes a refused format that fell back to the default visible below.
    QCOMPARE(device.SetTimeFormat(MCI_FORMAT_TMSF), Error(0));
    // A format that is not accepted leaves the current one in force.
    QCOMPARE(device.SetTimeFormat(5), MCIERR_BAD_TIME_FORMAT);
    QCOMPARE(device.Status(MCI_STATUS_TIME_FORMAT, std::nullopt, &error), MCI_FORMAT_TMSF);
}

void TestLayer::seekPositions_data() {
    QTest::addColumn<quint32>("format");
    QTest::addColumn<quint32>("to");
    QTest::addColumn<quint32>("tmsf"); // the position read back in TMSF
    QTest::addColumn<quint32>("msf");  // and in MSF

    // Tracks of 3, 2 and 4 s at sectors 0, 225, 375.
    QTest::newRow("TMSF into track 2")
        << MCI_FORMAT_TMSF << MakeTmsf(2, 0, 1, 10) << MakeTmsf(2, 0, 1, 10) << MakeMsf(0, 6, 10);
    // Track 3 starts at sector 375; 375 + 150 = 525 sectors are 7 s in MSF.
    QTest::newRow("TMSF start of 3")
        << MCI_FORMAT_TMSF << MakeTmsf(3, 0, 0, 0) << MakeTmsf(3, 0, 0, 0) << MakeMsf(0, 7, 0);
    // 0:08.30 is 630 frames, less 150 for the lead-in: sector 480, which is 105 sectors, or 1 s
    // and 30 frames, into track 3.
    QTest::newRow("MSF into track 3")
        << MCI_FORMAT_MSF << MakeMsf(0, 8, 30) << MakeTmsf(3, 0, 1, 30) << MakeMsf(0, 8, 30);
    // 2000 ms are 150 sectors into the disc; MSF adds the lead-in and reads 0:04.00.
    QTest::newRow("ms into track 1")
        << MCI_FORMAT_MILLISECONDS << 2000u << MakeTmsf(1, 0, 2, 0) << MakeMsf(0, 4, 0);
}

void TestLayer::seekPositions() {
    QFETCH(quint32, format);
    QFETCH(quint32, to);
    QFETCH(quint32, tmsf);
    QFETCH(quint32, msf);
    const DiscImage image(QStringList{"3", "2", "4"});
    QVERIFY2(image.isValid(), qPrintable(image.error()));
    OpenDevice device(testmedium::Insert(image.cuePath()));
    QCOMPARE(device.SetTimeFormat(format), Error(0));
    // The target is read in the format set on the line before; in another format the same number
    // would name a different place.
    QCOMPARE(device.Seek(to), Error(0));
    Error error = 1;
    QCOMPARE(device.Status(MCI_STATUS_MODE, std::nullopt, &error), MCI_MODE_STOP);
    // The position is kept apart from the format, so after one seek it can be read in both formats
    // without moving.
    QCOMPARE(device.SetTimeFormat(MCI_FORMAT_TMSF), Error(0));
    QCOMPARE(device.Status(MCI_STATUS_POSITION, std::nullopt, &error), tmsf);
    QCOMPARE(error, Error(0));
    QCOMPARE(device.SetTimeFormat(MCI_FORMAT_MSF), Error(0));
    QCOMPARE(device.Status(MCI_STATUS_POSITION, std::nullopt, &error), msf);
    QCOMPARE(error, Error(0));

    // Past the end of the disc or to a track it does not have.
    QCOMPARE(device.SetTimeFormat(MCI_FORMAT_TMSF), Error(0));
    QCOMPARE(device.Seek(MakeTmsf(4, 0, 0, 0)), MCIERR_OUTOFRANGE);
    // Track 3 exists, but one minute into it is sector 375 + 4500 = 4875, far beyond the lead-out
    // at 675.
    QCOMPARE(device.Seek(MakeTmsf(3, 1, 0, 0)), MCIERR_OUTOFRANGE);
    // Two refused seeks have left the position where the good one put it.
    QCOMPARE(device.Status(MCI_STATUS_POSITION, std::nullopt, &error), tmsf);
}

void TestLayer::devCaps_data() {
    QTest::addColumn<quint32>("item");
    QTest::addColumn<quint32>("expected");
    QTest::newRow("can eject (an image can, so can the drive)") << MCI_GETDEVCAPS_CAN_EJECT << 1u;
    QTest::newRow("can play") << MCI_GETDEVCAPS_CAN_PLAY << 1u;
    QTest::newRow("has audio") << MCI_GETDEVCAPS_HAS_AUDIO << 1u;
    QTest::newRow("has video") << MCI_GETDEVCAPS_HAS_VIDEO << 0u;
    QTest::newRow("can record") << MCI_GETDEVCAPS_CAN_RECORD << 0u;
    QTest::newRow("can save") << MCI_GETDEVCAPS_CAN_SAVE << 0u;
    // The answer is 0 even though the device under test was opened on an image file.
    QTest::newRow("uses files") << MCI_GETDEVCAPS_USES_FILES << 0u;
    QTest::newRow("compound") << MCI_GETDEVCAPS_COMPOUND_DEVICE << 0u;
    QTest::newRow("device type") << MCI_GETDEVCAPS_DEVICE_TYPE << MCI_DEVTYPE_CD_AUDIO;
}

void TestLayer::devCaps() {
    QFETCH(quint32, item);
    QFETCH(quint32, expected);
    const DiscImage image(QStringList{"1"});
    QVERIFY2(image.isValid(), qPrintable(image.error()));
    OpenDevice device(testmedium::Insert(image.cuePath()));
    QCOMPARE(device.OpenError(), Error(0));
    Params params;
    params.item = item;
    // A mark that no row expects. Without it, the rows that expect 0 would pass even if the
    // command stored nothing.
    params.returnValue = 0xDEAD;
    QCOMPARE(SendCommand(device.Id(), Command::GetDevCaps, MCI_WAIT | MCI_GETDEVCAPS_ITEM, params),
             Error(0));
    QCOMPARE(params.returnValue, expected);

    Params unknown;
    // An item the device does not know is refused as unsupported, not answered with 0, which would
    // look like a plain "no".
    unknown.item = 99;
    QCOMPARE(SendCommand(device.Id(), Command::GetDevCaps, MCI_WAIT | MCI_GETDEVCAPS_ITEM, unknown),
             MCIERR_UNSUPPORTED_FUNCTION);
    // The item is still filled in from before, but the flag that makes it count is left out, so it
    // is taken as missing.
    QCOMPARE(SendCommand(device.Id(), Command::GetDevCaps, MCI_WAIT, params),
             MCIERR_MISSING_PARAMETER);
}

// Runs on a QCoreApplication, so these tests need no display.
QTEST_GUILESS_MAIN(TestLayer)
#include "tst_layer.moc"
