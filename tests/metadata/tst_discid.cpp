// The disc id: libdiscid's own examples, the enhanced-disc rule, and the table of contents as the
// media control layer reports it for generated disc images.
#include "DiscImage.h"
#include "mci/Mci.h"
#include "metadata/TocReader.h"
#include "metadata/cache/DiscToc.h"

#include <QTest>

using metadata::DiscToc;
using metadata::TocEntry;

namespace {

std::vector<TocEntry> Audio(const QList<int>& offsets) {
    std::vector<TocEntry> tracks;
    for (int i = 0; i < offsets.size(); ++i)
        tracks.push_back({i + 1, offsets[i], true});
    return tracks;
}

// libdiscid's test of discid_put and python-discid's "Guano Apes - Don't give Me Names".
const QList<int> kTwentyTwo = {150,    9700,   25887,  39297,  53795,  63735,  77517,  94877,
                               107270, 123552, 135522, 148422, 161197, 174790, 192022, 205545,
                               218010, 228700, 239590, 255470, 266932, 288750};
const QList<int> kFifteen = {150,    17510,  33275,  45910,  57805,  78310,  94650, 109580,
                             132010, 149160, 165115, 177710, 203325, 215555, 235590};

} // namespace

class TestDiscId : public QObject {
    Q_OBJECT
private slots:
    void documentedIds_data();
    void documentedIds();
    void refusedTables_data();
    void refusedTables();
    void refusedTexts_data();
    void refusedTexts();
    void fromTheDevice_data();
    void fromTheDevice();
};

void TestDiscId::documentedIds_data() {
    QTest::addColumn<int>("dataTrack"); // 0: none; else its offset, after the audio
    QTest::addColumn<QList<int>>("offsets");
    QTest::addColumn<int>("leadout");
    QTest::addColumn<int>("last");
    QTest::addColumn<QString>("id");
    QTest::newRow("22 audio tracks")
        << 0 << kTwentyTwo << 303602 << 22 << "xUp1F2NkfP8s8jaeFn_Av3jNEI4-";
    QTest::newRow("15 audio tracks")
        << 0 << kFifteen << 258725 << 15 << "TqvKjMu7dMliSfmVEBtrL7sBSno-";
    // The same disc as it is sold: a data session after the gap; its id does not change.
    QTest::newRow("enhanced: 15 audio tracks and data")
        << 258725 + 11400 << kFifteen << 258725 + 11400 + 52000 << 15
        << "TqvKjMu7dMliSfmVEBtrL7sBSno-";
}

void TestDiscId::documentedIds() {
    QFETCH(int, dataTrack);
    QFETCH(QList<int>, offsets);
    QFETCH(int, leadout);
    QFETCH(int, last);
    QFETCH(QString, id);
    std::vector<TocEntry> tracks = Audio(offsets);
    if (dataTrack)
        tracks.push_back({int(tracks.size()) + 1, dataTrack, false});
    const auto toc = DiscToc::Of(tracks, leadout);
    QVERIFY(toc);
    QCOMPARE(toc->First(), 1);
    QCOMPARE(toc->Last(), last);
    QCOMPARE(toc->DiscId(), id);
    // The lookup helper gets the table as text.
    const auto again = DiscToc::FromText(toc->Text());
    QVERIFY(again);
    QCOMPARE(*again, *toc);
}

void TestDiscId::refusedTables_data() {
    QTest::addColumn<QList<int>>("offsets");
    QTest::addColumn<QList<int>>("numbers");
    QTest::addColumn<QList<bool>>("audio");
    QTest::addColumn<int>("leadout");
    QTest::newRow("no tracks") << QList<int>{} << QList<int>{} << QList<bool>{} << 1000;
    QTest::newRow("offsets out of order")
        << QList<int>{150, 5000, 4000} << QList<int>{1, 2, 3} << QList<bool>{1, 1, 1} << 9000;
    QTest::newRow("a gap in the numbers")
        << QList<int>{150, 5000} << QList<int>{1, 3} << QList<bool>{1, 1} << 9000;
    QTest::newRow("lead-out before the last track")
        << QList<int>{150, 5000} << QList<int>{1, 2} << QList<bool>{1, 1} << 4000;
    // A data session closer than the gap to the last audio track leaves it no length.
    QTest::newRow("data too close to the audio")
        << QList<int>{150, 5000, 6000} << QList<int>{1, 2, 3} << QList<bool>{1, 1, 0} << 9000;
}

void TestDiscId::refusedTables() {
    QFETCH(QList<int>, offsets);
    QFETCH(QList<int>, numbers);
    QFETCH(QList<bool>, audio);
    QFETCH(int, leadout);
    std::vector<TocEntry> tracks;
    for (int i = 0; i < offsets.size(); ++i)
        tracks.push_back({numbers[i], offsets[i], audio[i]});
    QVERIFY(!DiscToc::Of(tracks, leadout));
}

void TestDiscId::refusedTexts_data() {
    QTest::addColumn<QString>("text");
    QTest::newRow("nothing") << "";
    QTest::newRow("no tracks") << "1 0 300";
    QTest::newRow("a track short") << "1 2 3000 150";
    QTest::newRow("a track over") << "1 1 3000 150 1500";
    QTest::newRow("not a number") << "1 1 3000 15x";
    QTest::newRow("a sign") << "1 1 3000 +150";
    QTest::newRow("two spaces") << "1 1  3000 150";
    QTest::newRow("the lead-out first") << "1 1 100 150";
}

void TestDiscId::refusedTexts() {
    QFETCH(QString, text);
    QVERIFY(!DiscToc::FromText(text));
}

void TestDiscId::fromTheDevice_data() {
    QTest::addColumn<QStringList>("lengths");
    QTest::addColumn<double>("pregap");
    QTest::addColumn<double>("data");
    QTest::addColumn<QList<int>>("offsets");
    QTest::addColumn<int>("leadout");
    QTest::newRow("two tracks") << QStringList{"0:03", "0:04"} << 0.0 << 0.0 << QList<int>{150, 375}
                                << 675;
    QTest::newRow("with pregaps") << QStringList{"0:03", "0:04", "0:02"} << 1.0 << 0.0
                                  << QList<int>{150, 450, 825} << 975;
    // The data track follows the audio at once in the image; the rule still puts the audio's
    // lead-out the session gap before it.
    QTest::newRow("enhanced") << QStringList{"0:30", "3:00"} << 0.0 << 10.0 << QList<int>{150, 2400}
                              << 2400 + 13500 - 11400;
}

void TestDiscId::fromTheDevice() {
    QFETCH(QStringList, lengths);
    QFETCH(double, pregap);
    QFETCH(double, data);
    QFETCH(QList<int>, offsets);
    QFETCH(int, leadout);
    testsupport::DiscImage::Layout layout;
    layout.lengths = lengths;
    layout.pregapSeconds = pregap;
    layout.dataTrackSeconds = data;
    layout.toneSeconds = 0.1;
    testsupport::DiscImage image(layout);
    QVERIFY2(image.isValid(), qPrintable(image.error()));

    mci::Params open;
    open.deviceType = QStringLiteral("CDAudio");
    open.elementName = image.cuePath();
    QCOMPARE(mci::SendCommand(0, mci::Command::Open,
                              mci::MCI_WAIT | mci::MCI_OPEN_TYPE | mci::MCI_OPEN_ELEMENT, open),
             0u);
    const mci::DeviceId device = open.deviceId;
    // The reader leaves the device's time format as it found it.
    mci::Params format;
    format.timeFormat = mci::MCI_FORMAT_TMSF;
    QCOMPARE(mci::SendCommand(device, mci::Command::Set, mci::MCI_WAIT | mci::MCI_SET_TIME_FORMAT,
                              format),
             0u);

    const auto toc = metadata::TocReader::Read(device);
    const auto peek = metadata::TocReader::Peek(device);
    mci::Params status;
    status.item = mci::MCI_STATUS_TIME_FORMAT;
    QCOMPARE(mci::SendCommand(device, mci::Command::Status, mci::MCI_WAIT | mci::MCI_STATUS_ITEM,
                              status),
             0u);
    mci::Params close;
    mci::SendCommand(device, mci::Command::Close, mci::MCI_WAIT, close);
    QCOMPARE(status.returnValue, mci::MCI_FORMAT_TMSF);

    QVERIFY(toc);
    QVERIFY(peek);
    const auto expected = DiscToc::Of(Audio(offsets), leadout);
    QVERIFY(expected);
    QCOMPARE(toc->Last(), int(offsets.size()));
    QCOMPARE(toc->Leadout(), leadout);
    for (int i = 0; i < offsets.size(); ++i)
        QCOMPARE(toc->Offset(i + 1), offsets[i]);
    QCOMPARE(toc->DiscId(), expected->DiscId());
}

QTEST_GUILESS_MAIN(TestDiscId)
#include "tst_discid.moc"
