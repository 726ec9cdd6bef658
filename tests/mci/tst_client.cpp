// The typed client of the "CDAudio" device: the same disc as the command set reports it, in
// frames, without touching the settings the forms rely on (with $QMARU_TEST_MEDIUM=drive, in the
// simulated drive).

#include "DiscImage.h"
#include "OpenDevice.h"
#include "TestMedium.h"
#include "mci/CdAudioClient.h"
#include "mci/Mci.h"
#include "mci/TimeFormat.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace mci;
using testsupport::DiscImage;

namespace {

// A status item as the command set gives it, of `track` where it is not 0; ~0 on an error.
std::uint32_t StatusOf(const OpenDevice& device, std::uint32_t item, unsigned track = 0) {
    Error error = 0;
    const std::uint32_t value =
        device.Status(item, track ? std::optional(track) : std::nullopt, &error);
    return error == 0 ? value : ~0u;
}

} // namespace

class TestClient : public QObject {
    Q_OBJECT

private slots:
    void contentsAsTheCommandSetGivesThem_data();
    void contentsAsTheCommandSetGivesThem();
    void positions_data();
    void positions();
    void texts();
    void volume_data();
    void volume();
    void noDevice();
};

void TestClient::contentsAsTheCommandSetGivesThem_data() {
    QTest::addColumn<QStringList>("lengths");
    QTest::addColumn<double>("pregap");
    QTest::addColumn<double>("data");
    QTest::addColumn<QList<qint64>>("starts");
    QTest::addColumn<qint64>("leadout");
    QTest::newRow("three tracks") << QStringList{"3:09", "2", "4"} << 0.0 << 0.0
                                  << QList<qint64>{0, 14175, 14325} << qint64(14625);
    QTest::newRow("pregaps") << QStringList{"0:03", "0:04", "0:02"} << 1.0 << 0.0
                             << QList<qint64>{0, 300, 675} << qint64(825);
    // The data track's start and the lead-out as the image has them; the command set agrees.
    QTest::newRow("enhanced") << QStringList{"0:30", "3:00"} << 0.0 << 10.0
                              << QList<qint64>{0, 2250, 15750} << qint64(16500);
}

void TestClient::contentsAsTheCommandSetGivesThem() {
    QFETCH(QStringList, lengths);
    QFETCH(double, pregap);
    QFETCH(double, data);
    QFETCH(QList<qint64>, starts);
    QFETCH(qint64, leadout);
    DiscImage::Layout layout;
    layout.lengths = lengths;
    layout.pregapSeconds = pregap;
    layout.dataTrackSeconds = data;
    layout.toneSeconds = 0;
    const DiscImage image(layout);
    QVERIFY2(image.isValid(), qPrintable(image.error()));
    const OpenDevice device(testmedium::Insert(image.cuePath()));
    QCOMPARE(device.OpenError(), Error(0));
    QCOMPARE(device.SetTimeFormat(MCI_FORMAT_TMSF), Error(0));

    const auto contents = CdAudioClient(device.Id()).TableOfContents();
    QVERIFY(contents);
    QCOMPARE(StatusOf(device, MCI_STATUS_TIME_FORMAT), MCI_FORMAT_TMSF);
    QCOMPARE(contents->tracks.size(), std::size_t(starts.size()));
    QCOMPARE(contents->leadout, leadout);

    QCOMPARE(device.SetTimeFormat(MCI_FORMAT_MSF), Error(0));
    for (const CdAudioClient::Track& track : contents->tracks) {
        const auto number = unsigned(track.number);
        QCOMPARE(track.start, starts.at(track.number - 1));
        QCOMPARE(track.start + kMsfLeadIn,
                 qint64(MsfToFrames(StatusOf(device, MCI_STATUS_POSITION, number))));
        QCOMPARE(track.length, qint64(MsfToFrames(StatusOf(device, MCI_STATUS_LENGTH, number))));
        QCOMPARE(track.audio,
                 StatusOf(device, MCI_CDA_STATUS_TYPE_TRACK, number) == MCI_CDA_TRACK_AUDIO);
    }
    QCOMPARE(contents->tracks.front().start + MsfToFrames(StatusOf(device, MCI_STATUS_LENGTH)),
             contents->leadout);
}

void TestClient::positions_data() {
    QTest::addColumn<quint32>("seekTo"); // TMSF
    QTest::addColumn<int>("track");
    QTest::addColumn<qint64>("frames");
    QTest::newRow("start") << MakeTmsf(1, 0, 0, 0) << 1 << qint64(0);
    QTest::newRow("into the first") << MakeTmsf(1, 0, 2, 10) << 1 << qint64(160);
    QTest::newRow("second's start") << MakeTmsf(2, 0, 0, 0) << 2 << qint64(0);
    QTest::newRow("into the third") << MakeTmsf(3, 0, 1, 74) << 3 << qint64(149);
}

void TestClient::positions() {
    QFETCH(quint32, seekTo);
    QFETCH(int, track);
    QFETCH(qint64, frames);
    const DiscImage image(QStringList{"3", "2", "4"});
    QVERIFY2(image.isValid(), qPrintable(image.error()));
    const OpenDevice device(testmedium::Insert(image.cuePath()));
    QCOMPARE(device.OpenError(), Error(0));
    QCOMPARE(device.SetTimeFormat(MCI_FORMAT_TMSF), Error(0));
    QCOMPARE(device.Seek(seekTo), Error(0));

    const CdAudioClient client(device.Id());
    QCOMPARE(client.CurrentMode(), CdAudioClient::Mode::Stopped);
    const auto position = client.CurrentPosition();
    QVERIFY(position);
    QCOMPARE(position->track, track);
    QCOMPARE(position->frames, frames);
    QCOMPARE(StatusOf(device, MCI_STATUS_POSITION), seekTo);
}

void TestClient::texts() {
    QTemporaryDir dir;
    DiscImage::Layout layout;
    layout.lengths = {"1", "1"};
    layout.toneSeconds = 0;
    layout.cdTextFile = dir.filePath(QStringLiteral("text"));
    QFile text(layout.cdTextFile);
    QVERIFY(text.open(QIODevice::WriteOnly));
    text.write(QStringLiteral("0 TITLE 盤の題\n0 PERFORMER 盤の歌手\n1 TITLE 一曲目\n"
                              "2 PERFORMER 二曲目の歌手\n")
                   .toUtf8());
    text.close();
    const DiscImage image(layout);
    QVERIFY2(image.isValid(), qPrintable(image.error()));
    const OpenDevice device(testmedium::Insert(image.cuePath()));
    QCOMPARE(device.OpenError(), Error(0));

    const CdAudioClient client(device.Id());
    QCOMPARE(client.Title(0), QStringLiteral("盤の題"));
    QCOMPARE(client.Performer(0), QStringLiteral("盤の歌手"));
    QCOMPARE(client.Title(1), QStringLiteral("一曲目"));
    QCOMPARE(client.Performer(1), QString());
    QCOMPARE(client.Title(2), QString());
    QCOMPARE(client.Performer(2), QStringLiteral("二曲目の歌手"));
    QCOMPARE(client.Title(3), QString()); // a track the disc does not have
}

void TestClient::volume_data() {
    QTest::addColumn<double>("set");
    QTest::addColumn<double>("readBack");
    QTest::newRow("a quarter") << 0.25 << 0.25;
    QTest::newRow("in the command set's steps") << 0.33349 << 0.333;
    QTest::newRow("above full") << 1.7 << 1.0;
    QTest::newRow("below silent") << -0.5 << 0.0;
}

void TestClient::volume() {
    QFETCH(double, set);
    QFETCH(double, readBack);
    const DiscImage image(QStringList{"1"});
    QVERIFY2(image.isValid(), qPrintable(image.error()));
    const OpenDevice device(testmedium::Insert(image.cuePath()));
    QCOMPARE(device.OpenError(), Error(0));
    const CdAudioClient client(device.Id());
    client.SetVolume(set);
    QCOMPARE(client.Volume(), readBack);
    QCOMPARE(StatusOf(device, MCI_DGV_STATUS_VOLUME), std::uint32_t(readBack * kVolumeFull + 0.5));
}

void TestClient::noDevice() {
    const CdAudioClient client(4242);
    QVERIFY(!client.IsOpen());
    QCOMPARE(client.CurrentMode(), std::nullopt);
    QCOMPARE(client.TableOfContents(), std::nullopt);
    QVERIFY(!client.CurrentPosition());
    QCOMPARE(client.Volume(), std::nullopt);
    client.SetVolume(0.5);
    QCOMPARE(client.Title(0), QString());
}

QTEST_GUILESS_MAIN(TestClient)
#include "tst_client.moc"
