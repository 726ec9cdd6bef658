// The driver's one UTF-8 decoder, at the edges of what UTF-8 allows.

#include "cdaudio/base/Utf8.h"

#include <QTest>

using namespace cdaudio;

class TestUtf8 : public QObject {
    Q_OBJECT

private slots:
    // Qt Test pairs this slot with nextCodePoint() by the _data suffix and runs the test once for
    // each row.
    void nextCodePoint_data();
    void nextCodePoint();
};

void TestUtf8::nextCodePoint_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("code"); // -1: not UTF-8

    QTest::newRow("ASCII") << QByteArray("A") << 0x41;
    // The length is given because a plain "\0" literal would be read as a C string and give an
    // empty array.
    QTest::newRow("NUL") << QByteArray(1, '\0') << 0;
    QTest::newRow("last of one byte") << QByteArray("\x7f") << 0x7f;
    QTest::newRow("first of two bytes") << QByteArray("\xc2\x80") << 0x80;
    QTest::newRow("last of two bytes") << QByteArray("\xdf\xbf") << 0x7ff;
    QTest::newRow("first of three bytes") << QByteArray("\xe0\xa0\x80") << 0x800;
    QTest::newRow("hiragana a") << QByteArray("\xe3\x81\x82") << 0x3042;
    QTest::newRow("last before surrogates") << QByteArray("\xed\x9f\xbf") << 0xd7ff;
    QTest::newRow("first after surrogates") << QByteArray("\xee\x80\x80") << 0xe000;
    QTest::newRow("last of three bytes") << QByteArray("\xef\xbf\xbf") << 0xffff;
    QTest::newRow("first of four bytes") << QByteArray("\xf0\x90\x80\x80") << 0x10000;
    QTest::newRow("last code point") << QByteArray("\xf4\x8f\xbf\xbf") << 0x10ffff;

    QTest::newRow("overlong NUL") << QByteArray("\xc0\x80") << -1;
    QTest::newRow("overlong two bytes") << QByteArray("\xc1\xbf") << -1;
    // The payload bits give 0x7ff, which already fits in two bytes, so the longer form must be
    // refused.
    QTest::newRow("overlong three bytes") << QByteArray("\xe0\x9f\xbf") << -1;
    QTest::newRow("overlong four bytes") << QByteArray("\xf0\x8f\xbf\xbf") << -1;
    // Well formed by its bit pattern, but the bits give 0xd800, which is reserved for UTF-16.
    QTest::newRow("first surrogate") << QByteArray("\xed\xa0\x80") << -1;
    QTest::newRow("last surrogate") << QByteArray("\xed\xbf\xbf") << -1;
    // The bits give 0x110000, one past the last code point.
    QTest::newRow("beyond U+10FFFF") << QByteArray("\xf4\x90\x80\x80") << -1;
    QTest::newRow("lead byte 0xf5") << QByteArray("\xf5\x80\x80\x80") << -1;
    QTest::newRow("byte 0xff") << QByteArray("\xff") << -1;
    QTest::newRow("stray continuation") << QByteArray("\x80") << -1;
    QTest::newRow("cut short") << QByteArray("\xe3\x81") << -1;
    QTest::newRow("ASCII for a continuation") << QByteArray("\xe3\x41\x82") << -1;
}

void TestUtf8::nextCodePoint() {
    QFETCH(QByteArray, bytes);
    QFETCH(int, code);
    // The explicit size keeps the NUL row one byte long; the view borrows from bytes, which
    // outlives it.
    const std::string_view text(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    std::size_t i = 0;
    const auto decoded = cdaudio::nextCodePoint(text, i);
    if (code < 0) {
        QVERIFY(!decoded);
        // A refused sequence must leave the index unmoved, while an accepted one moves it just
        // past its end, to 3 for the hiragana row.
        QCOMPARE(i, std::size_t{0});
    } else {
        // QVERIFY returns from the test on failure, so the dereference below is reached only with
        // a value.
        QVERIFY(decoded);
        QCOMPARE(int(*decoded), code);
        QCOMPARE(i, text.size());
    }
    // Each row holds a single sequence, so the check of the whole string must agree with the
    // decoder.
    QCOMPARE(isUtf8(text), code >= 0);
    // The same sequence after ASCII: decoding starts where it is told.
    const std::string after = "x" + std::string(text);
    std::size_t at = 1;
    QCOMPARE(cdaudio::nextCodePoint(after, at).has_value(), code >= 0);
    QCOMPARE(isUtf8(after), code >= 0);
}

QTEST_GUILESS_MAIN(TestUtf8)
#include "tst_utf8.moc"
