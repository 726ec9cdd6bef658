/*
 * Feeds bitmap files, whole and broken, to TPicture and checks the exception, its message and the
 * resulting pixels. A data table pairs file bytes with an expected outcome, and one test body
 * writes each row's bytes to disk, loads them and compares. Two further tests cover what a failed
 * load leaves behind and how an icon is held. File names are relative, so init() must first make a
 * new temporary folder the current one.
 */
#include "BitmapWriter.h"
#include "TestMain.h"
#include "framework/Exception.h"
#include "framework/Strings.h"
#include "framework/TPicture.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

namespace {

// Loaded and EmptyPicture both mean that no exception came; Empty() tells them apart after the
// load. The table carries these values as int, hence the casts in its rows.
enum Outcome { Loaded, EmptyPicture, OpenError, ReadError, InvalidGraphic };

// The fixed start value gives the same bytes on every run, so a failing row can be repeated. The
// state is unsigned, so the multiplication wraps instead of overflowing, and the top byte is taken
// because the low bits of such a generator repeat after short periods.
QByteArray Garbage(int size) {
    QByteArray bytes;
    quint32 state = 0x9E3779B9u;
    for (int i = 0; i < size; ++i) {
        state = state * 1664525u + 1013904223u;
        bytes.append(char(state >> 24));
    }
    return bytes;
}

} // namespace

class TestPicture : public QObject {
    Q_OBJECT
private slots:
    void init();
    void loadFromFile_data();
    void loadFromFile();
    void failedLoadKeepsPicture();
    void assignIcon();

private:
    // Replaced before each test, which removes the previous folder with its files; a "missing
    // file" row therefore cannot find a file left by another row.
    std::unique_ptr<QTemporaryDir> dir_;
};

void TestPicture::init() {
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
    // The program names its file without a folder; the messages must carry it as given.
    QVERIFY(QDir::setCurrent(dir_->path()));
}

void TestPicture::loadFromFile_data() {
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<bool>("exists");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("outcome");
    QTest::addColumn<QImage>("expected");

    const QImage none;
    QTest::newRow("missing file") << "skin.bmp" << false << QByteArray() << int(OpenError) << none;
    QTest::newRow("length 0") << "skin.bmp" << true << QByteArray() << int(EmptyPicture) << none;

    const QByteArray valid = MakeBitmap(4, 3, 24).file;
    // Lengths 1 to 13 stop short of the 14-byte file header and count as a read error; from 14
    // bytes on, a bad file is an invalid graphic instead. Length 0 is neither: it loads without an
    // exception and leaves the picture empty.
    for (int length = 1; length < 14; ++length) {
        QTest::addRow("%d bytes", length)
            << "skin.bmp" << true << valid.left(length) << int(ReadError) << none;
    }
    // Writing through the copy detaches it, so `valid` stays intact for the rows below.
    QByteArray wrongMagic = valid;
    wrongMagic[0] = 'X';
    wrongMagic[1] = 'X';
    QTest::newRow("XX header") << "skin.bmp" << true << wrongMagic << int(InvalidGraphic) << none;
    QTest::newRow("BM only in 14 bytes")
        << "skin.bmp" << true << valid.left(14) << int(InvalidGraphic) << none;
    QTest::newRow("BM and garbage")
        << "skin.bmp" << true << QByteArray("BM") + Garbage(400) << int(InvalidGraphic) << none;
    // 30 bytes hold the 14-byte file header and just 16 bytes of the info header behind it.
    QTest::newRow("info header cut")
        << "skin.bmp" << true << valid.left(30) << int(InvalidGraphic) << none;
    QTest::newRow("pixel data cut")
        << "skin.bmp" << true << valid.left(valid.size() - 5) << int(InvalidGraphic) << none;
    // At one byte per pixel, 40 x 40 needs 1600 bytes of pixels; taking off 100 loses the last two
    // and a half rows.
    QTest::newRow("palette pixels cut")
        << "skin.bmp" << true << MakeBitmap(40, 40, 8).file.chopped(100) << int(InvalidGraphic)
        << none;
    // 100000 x 100000 x 3 bytes is 30,000,000,000, more than 32 bits can hold, so a size computed
    // in int would wrap.
    QTest::newRow("huge dimensions")
        << "skin.bmp" << true << MakeBitmapHeader(100000, 100000, 24) + Garbage(64)
        << int(InvalidGraphic) << none;
    // 16000 x 16000 x 4 bytes is 1,024,000,000, which still fits an int: here the arithmetic holds
    // and the 1024 bytes of data give the file away.
    QTest::newRow("large dimensions, little data")
        << "skin.bmp" << true << MakeBitmapHeader(16000, 16000, 32) + Garbage(1024)
        << int(InvalidGraphic) << none;
    // Run-length data may be far shorter than the picture it describes, so a small file does not
    // disprove 16384 x 16384 the way it does for uncompressed rows.
    QTest::newRow("huge run-length bitmap")
        << "skin.bmp" << true << MakeBitmapHeader(16384, 16384, 8, 1, 1) + QByteArray(8, '\0')
        << int(InvalidGraphic) << none;
    QTest::newRow("negative width")
        << "skin.bmp" << true << MakeBitmapHeader(-4, 3, 24) + Garbage(64) << int(InvalidGraphic)
        << none;
    QTest::newRow("zero height") << "skin.bmp" << true << MakeBitmapHeader(4, 0, 24) + Garbage(64)
                                 << int(InvalidGraphic) << none;
    QTest::newRow("7 bits per pixel")
        << "skin.bmp" << true << MakeBitmapHeader(4, 3, 7) + Garbage(64) << int(InvalidGraphic)
        << none;
    QTest::newRow("JPEG compression")
        << "skin.bmp" << true << MakeBitmapHeader(4, 3, 24, 4) + Garbage(64) << int(InvalidGraphic)
        << none;
    // The bytes are those of a valid bitmap; the name alone makes this load fail.
    QTest::newRow("not a bitmap name")
        << "skin.png" << true << valid << int(InvalidGraphic) << none;

    struct Size {
        int width;
        int height;
        int bitCount;
    };
    // Bitmap rows are padded to a multiple of 4 bytes, and these sizes meet different paddings: at
    // 24 bits, 3 pixels take 9 bytes plus 3, 17 take 51 plus 1, and 230 take 690 plus 2.
    for (const Size size : {Size{1, 1, 24}, Size{3, 2, 24}, Size{17, 5, 24}, Size{230, 110, 24},
                            Size{5, 7, 32}, Size{1, 1, 8}, Size{5, 3, 8}, Size{64, 64, 8},
                            Size{7, 3, 4}, Size{32, 32, 4}, Size{33, 9, 4}, Size{9, 2, 1}}) {
        const TestBitmap bitmap = MakeBitmap(size.width, size.height, size.bitCount);
        QTest::addRow("%dx%d, %d bits", size.width, size.height, size.bitCount)
            << "skin.bmp" << true << bitmap.file << int(Loaded) << bitmap.expected;
    }
    const TestBitmap topDown = MakeBitmap(6, 4, 24, true);
    QTest::newRow("top-down rows")
        << "skin.bmp" << true << topDown.file << int(Loaded) << topDown.expected;
    const TestBitmap rle = MakeRle8Bitmap(23, 6);
    QTest::newRow("run-length 8 bits")
        << "skin.bmp" << true << rle.file << int(Loaded) << rle.expected;
    const TestBitmap upper = MakeBitmap(3, 3, 24);
    QTest::newRow("upper-case extension")
        << "SKIN.BMP" << true << upper.file << int(Loaded) << upper.expected;
}

void TestPicture::loadFromFile() {
    QFETCH(QString, fileName);
    QFETCH(bool, exists);
    QFETCH(QByteArray, content);
    QFETCH(int, outcome);
    QFETCH(QImage, expected);

    if (exists) {
        // The file closes at the end of this block, so its bytes are flushed before the picture
        // reads them.
        QFile file(fileName);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(content), content.size());
    }

    TPicture picture;
    // The picture starts out filled, so an empty one after the load shows that the load emptied it
    // and not that nothing happened.
    picture.Assign(QPixmap(2, 2));
    int raised = Loaded;
    QString message;
    try {
        picture.LoadFromFile(fileName);
    } catch (const EFOpenError& e) {
        raised = OpenError;
        message = e.Message();
    } catch (const EReadError& e) {
        raised = ReadError;
        message = e.Message();
    } catch (const EInvalidGraphic& e) {
        raised = InvalidGraphic;
        message = e.Message();
    }
    // Asked only when nothing was thrown, as a zero-length file raises no exception and would
    // otherwise pass for Loaded.
    if (raised == Loaded && picture.Empty())
        raised = EmptyPicture;
    // A mismatch ends the test here, so the switch compares messages only for the expected kind of
    // exception.
    QCOMPARE(raised, outcome);

    switch (outcome) {
    case OpenError:
        QCOMPARE(message, Strings::FOpenError(fileName));
        break;
    case ReadError:
        QCOMPARE(message, Strings::ReadError());
        break;
    case InvalidGraphic:
        QCOMPARE(message, Strings::InvalidBitmap());
        break;
    case EmptyPicture:
        QCOMPARE(picture.Width(), 0);
        break;
    case Loaded: {
        QVERIFY(!picture.IsIcon());
        QCOMPARE(picture.Width(), expected.width());
        QCOMPARE(picture.Height(), expected.height());
        // A pixmap returns its image in a format that depends on the platform; both sides must be
        // RGB32 for the comparison to be about pixels.
        const QImage image = picture.Bitmap().toImage().convertToFormat(QImage::Format_RGB32);
        QCOMPARE(image, expected);
        break;
    }
    }
}

// One good load emits Changed once. The failures after it must leave that count at 1 and the
// pixels of good.bmp in place.
void TestPicture::failedLoadKeepsPicture() {
    const TestBitmap good = MakeBitmap(5, 4, 24);
    QFile file(QStringLiteral("good.bmp"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(good.file);
    file.close();
    QFile bad(QStringLiteral("bad.bmp"));
    QVERIFY(bad.open(QIODevice::WriteOnly));
    // Longer than the 14-byte file header and starting with BM, so this fails as an invalid
    // graphic and not as a read error.
    bad.write("BMxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx");
    bad.close();

    TPicture picture;
    QSignalSpy changed(&picture, &TPicture::Changed);
    picture.LoadFromFile(QStringLiteral("good.bmp"));
    QCOMPARE(changed.count(), 1);
    QVERIFY_THROWS_EXCEPTION(EInvalidGraphic, picture.LoadFromFile(QStringLiteral("bad.bmp")));
    QVERIFY_THROWS_EXCEPTION(EFOpenError, picture.LoadFromFile(QStringLiteral("gone.bmp")));
    QCOMPARE(changed.count(), 1);
    QCOMPARE(picture.Bitmap().toImage().convertToFormat(QImage::Format_RGB32), good.expected);

    // A folder is not a readable file.
    QVERIFY(QDir().mkdir(QStringLiteral("folder.bmp")));
    QVERIFY_THROWS_EXCEPTION(EFOpenError, picture.LoadFromFile(QStringLiteral("folder.bmp")));
}

// Assign() and Clear() must each emit Changed once, hence counts of 1 and then 2. The size
// reported for the icon is that of the pixmap it was made from.
void TestPicture::assignIcon() {
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::red);
    TPicture picture;
    QSignalSpy changed(&picture, &TPicture::Changed);
    picture.Assign(QIcon(pixmap));
    QCOMPARE(changed.count(), 1);
    QVERIFY(picture.IsIcon());
    QVERIFY(!picture.Empty());
    QCOMPARE(picture.Width(), 32);
    QCOMPARE(picture.Height(), 32);
    picture.Clear();
    QVERIFY(picture.Empty());
    QCOMPARE(changed.count(), 2);
}

QMARU_TEST_MAIN(TestPicture)
#include "tst_picture.moc"
