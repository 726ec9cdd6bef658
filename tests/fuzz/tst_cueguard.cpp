// The cue-sheet check in front of libcue: the sheets fuzz_discimage found crashing libcdio (which
// no longer reads cue sheets) and the ones libcue would misread are refused with a clear text or
// open as the disc they describe, and ordinary sheets open.

#include "DiscImage.h"
#include "cdaudio/OpenMedium.h"
#include "cdaudio/media/rip/CueSheetCheck.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace cdaudio;

class TestCueGuard : public QObject {
    Q_OBJECT

private slots:
    void refused_data();
    void refused();
    void opens_data();
    void opens();
    void generatedDiscOpens();

private:
    // Writes `sheet` as disc.cue beside a 20 s disc.bin of silence.
    QString writeImage(const QByteArray& sheet);
    QTemporaryDir dir_;
};

QString TestCueGuard::writeImage(const QByteArray& sheet) {
    const QString cue = dir_.filePath(QStringLiteral("disc.cue"));
    QFile file(cue);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(sheet) != sheet.size())
        return {};
    QFile bin(dir_.filePath(QStringLiteral("disc.bin")));
    if (!bin.open(QIODevice::WriteOnly | QIODevice::Truncate) || !bin.resize(1500 * kSectorBytes))
        return {};
    return cue;
}

void TestCueGuard::refused_data() {
    QTest::addColumn<QByteArray>("sheet");
    QTest::addColumn<QString>("reason");
    const QByteArray file = "FILE \"disc.bin\" BINARY\n";
    QTest::newRow("a gap in the numbers")
        << file + "  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n  TRACK 03 AUDIO\n"
                  "    INDEX 01 00:05:00\n"
        << "not numbered one up from the first, at most 99 (line 4)";
    QTest::newRow("track 100") << file + "  TRACK 100 AUDIO\n    INDEX 01 00:00:00\n"
                               << "not numbered";
    QTest::newRow("no number") << file + "  TRACK AUDIO\n"
                               << "not numbered";
    QTest::newRow("unknown file type") << QByteArray("FILE \"disc.bin\" BIINDEX 01 00:00:00\n")
                                       << "without a known file type (\"BIINDEX\") (line 1)";
    QTest::newRow("track 82 then 84")
        << file + "  TRACK 82 AUDIO\n    INDEX 01 00:00:00\n  TRACK 84 AUDIO\n"
                  "    INDEX 01 00:05:00\n"
        << "not numbered one up from the first";
    QTest::newRow("no file type") << QByteArray("REM x\nFILE \"disc.bin\"\n  TRACK 01 AUDIO\n")
                                  << "without a known file type (line 2)";
    QTest::newRow("unterminated name")
        << QByteArray("FILE \"disc.bin BINARY\n") << "whose name has no closing quote (line 1)";
}

void TestCueGuard::refused() {
    QFETCH(QByteArray, sheet);
    QFETCH(QString, reason);
    const QString cue = writeImage(sheet);
    QVERIFY(!cue.isEmpty());
    std::string error;
    QVERIFY(!openMedium(cue.toStdString(), &error));
    const QString text = QString::fromStdString(error);
    QVERIFY2(text.startsWith(QStringLiteral("Cannot open \"%1\" as a disc image: ").arg(cue)),
             qPrintable(text));
    QVERIFY2(text.contains(reason), qPrintable(text));
}

void TestCueGuard::opens_data() {
    QTest::addColumn<QByteArray>("sheet");
    QTest::addColumn<int>("tracks");
    // libcdio read past its track table on this one; now it is a disc whose first track is 82.
    QTest::newRow("first track 82")
        << QByteArray("FILE \"disc.bin\" BINARY\n  TRACK 82 AUDIO\n    INDEX 01 00:00:00\n"
                      "  TRACK 83 AUDIO\n    INDEX 00 00:01:00\n    INDEX 01 00:02:00\n")
        << 2;
    QTest::newRow("bare name, one-digit number")
        << QByteArray("FILE disc.bin BINARY\n  TRACK 1 AUDIO\n    INDEX 01 00:00:00\n") << 1;
    QTest::newRow("CRLF line ends, extra spaces, a pregap")
        << QByteArray("FILE \"disc.bin\"   BINARY\r\n  TRACK 01 AUDIO\r\n    INDEX 01 00:00:00\r\n"
                      "  TRACK 02 AUDIO\r\n    INDEX 00 00:04:00\r\n    INDEX 01 00:05:00\r\n")
        << 2;
    QTest::newRow("CD-Text and REM lines")
        << QByteArray("REM GENRE x\nTITLE \"TRACK 7\"\nFILE \"disc.bin\" BINARY\n"
                      "  TRACK 01 AUDIO\n    TITLE \"a\"\n    INDEX 01 00:00:00\n")
        << 1;
}

void TestCueGuard::opens() {
    QFETCH(QByteArray, sheet);
    QFETCH(int, tracks);
    const QString cue = writeImage(sheet);
    QVERIFY(!cue.isEmpty());
    QFile sheetFile(cue);
    QVERIFY(sheetFile.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromStdString(
                 CueSheetCheck::outline(sheetFile.readAll().toStdString()).problem.english()),
             QString());
    std::string error;
    const auto medium = openMedium(cue.toStdString(), &error);
    QVERIFY2(medium, error.c_str());
    const auto toc = medium->readToc();
    QVERIFY(toc);
    QCOMPARE(static_cast<int>(toc->tracks.size()), tracks);
}

void TestCueGuard::generatedDiscOpens() {
    testsupport::DiscImage::Layout layout;
    layout.lengths = {QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("1")};
    layout.pregapSeconds = 0.5;
    const testsupport::DiscImage disc(layout);
    QVERIFY2(disc.isValid(), qPrintable(disc.error()));
    QFile sheet(disc.cuePath());
    QVERIFY(sheet.open(QIODevice::ReadOnly));
    const auto outline = CueSheetCheck::outline(sheet.readAll().toStdString());
    QCOMPARE(QString::fromStdString(outline.problem.english()), QString());
    QCOMPARE(outline.tracks.size(), 3u);
    QCOMPARE(outline.tracks[1].index0File, 0);
    std::string error;
    const auto medium = openMedium(disc.cuePath().toStdString(), &error);
    QVERIFY2(medium, error.c_str());
    QCOMPARE(medium->readToc()->tracks.size(), 3u);
}

QTEST_GUILESS_MAIN(TestCueGuard)
#include "tst_cueguard.moc"
