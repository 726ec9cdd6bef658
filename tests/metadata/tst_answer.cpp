// The MusicBrainz answer turned into what is shown, and the rule that picks one release.
#include "metadata/cache/MusicBrainzAnswer.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

using metadata::DiscInfo;
using metadata::DiscToc;
using metadata::MusicBrainzAnswer;
using Kind = metadata::MusicBrainzAnswer::Kind;

Q_DECLARE_METATYPE(metadata::MusicBrainzAnswer::Kind)

namespace {

const QString kDisc = QStringLiteral("ourDiscIdLooksLikeThis00000-");

// Two tracks of 3:00 and 3:20.
DiscToc Toc() {
    return *DiscToc::Of({{1, 150, true}, {2, 150 + 13500, true}}, 150 + 13500 + 15000);
}

QJsonArray Credit(const QString& name, const QString& other = {}) {
    QJsonArray credit;
    credit.append(QJsonObject{{"name", name}, {"joinphrase", other.isEmpty() ? "" : " & "}});
    if (!other.isEmpty())
        credit.append(QJsonObject{{"name", other}, {"joinphrase", ""}});
    return credit;
}

// A medium of tracks "<prefix> n" with the given lengths (ms; negative: unknown).
QJsonObject Medium(const QString& prefix, const QList<int>& lengths, bool listsDisc = false) {
    QJsonArray tracks;
    for (int i = lengths.size() - 1; i >= 0; --i) { // the service gives no order
        QJsonObject track{{"position", i + 1},
                          {"title", prefix + u' ' + QString::number(i + 1)},
                          {"recording", QJsonObject{{"title", "recording"}}}};
        if (lengths[i] >= 0)
            track.insert("length", lengths[i]);
        tracks.append(track);
    }
    QJsonObject medium{{"track-count", lengths.size()}, {"tracks", tracks}};
    medium.insert("discs", listsDisc ? QJsonArray{QJsonObject{{"id", kDisc}}}
                                     : QJsonArray{QJsonObject{{"id", "someOtherDisc"}}});
    return medium;
}

QJsonObject Release(const QString& id, const QString& date, const QJsonArray& media) {
    QJsonObject release{{"id", id},
                        {"title", "Album " + id},
                        {"media", media},
                        {"artist-credit", Credit("Band " + id)},
                        {"cover-art-archive", QJsonObject{{"front", true}}}};
    if (!date.isNull())
        release.insert("date", date);
    return release;
}

QByteArray Answer(const QJsonArray& releases) {
    return QJsonDocument(QJsonObject{{"id", kDisc}, {"releases", releases}}).toJson();
}

const QList<int> kExact = {180000, 200000};

} // namespace

class TestAnswer : public QObject {
    Q_OBJECT
private slots:
    void chooses_data();
    void chooses();
    void mapsOneRelease();
    void kinds_data();
    void kinds();
};

void TestAnswer::chooses_data() {
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("album");
    QTest::addColumn<QString>("firstTitle");
    QTest::newRow("track count first")
        << Answer({Release("a", "1980", {Medium("A", {180000, 100000, 100000})}),
                   Release("b", "2010", {Medium("B", {100000, 100000})})})
        << "Album b"
        << "B 1";
    QTest::newRow("then the closest lengths")
        << Answer({Release("a", "1980", {Medium("A", {150000, 230000})}),
                   Release("b", "2010", {Medium("B", {181000, 199000})})})
        << "Album b"
        << "B 1";
    QTest::newRow("an unknown length counts as far")
        << Answer({Release("a", "1980", {Medium("A", {180000, -1})}),
                   Release("b", "2010", {Medium("B", {170000, 210000})})})
        << "Album b"
        << "B 1";
    QTest::newRow("then the earliest date")
        << Answer({Release("a", "2001-02-03", {Medium("A", kExact)}),
                   Release("b", "1999-12-31", {Medium("B", kExact)}),
                   Release("c", "2000", {Medium("C", kExact)})})
        << "Album b"
        << "B 1";
    QTest::newRow("a year alone is its start")
        << Answer({Release("a", "1999-05-01", {Medium("A", kExact)}),
                   Release("b", "1999", {Medium("B", kExact)})})
        << "Album b"
        << "B 1";
    QTest::newRow("an unknown date last")
        << Answer({Release("a", QString(), {Medium("A", kExact)}),
                   Release("b", "nonsense", {Medium("B", kExact)}),
                   Release("c", "2020", {Medium("C", kExact)})})
        << "Album c"
        << "C 1";
    QTest::newRow("then the lowest release id")
        << Answer({Release("b", "2000", {Medium("B", kExact)}),
                   Release("a", "2000", {Medium("A", kExact)})})
        << "Album a"
        << "A 1";
    QTest::newRow("the medium that lists the disc")
        << Answer({Release("a", "2000", {Medium("A1", kExact), Medium("A2", kExact, true)}),
                   Release("b", "1990", {Medium("B", kExact)})})
        << "Album a"
        << "A2 1";
    QTest::newRow("the same answer in another order")
        << Answer({Release("c", "2000", {Medium("C", kExact)}),
                   Release("b", "1999-12-31", {Medium("B", kExact)}),
                   Release("a", "2001-02-03", {Medium("A", kExact)})})
        << "Album b"
        << "B 1";
}

void TestAnswer::chooses() {
    QFETCH(QByteArray, json);
    QFETCH(QString, album);
    QFETCH(QString, firstTitle);
    DiscInfo info;
    QCOMPARE(MusicBrainzAnswer::Parse(json, Toc(), kDisc, &info), Kind::Found);
    QCOMPARE(info.album, album);
    QCOMPARE(info.tracks.size(), std::size_t(2));
    QCOMPARE(info.tracks[0].title, firstTitle);
}

void TestAnswer::mapsOneRelease() {
    QJsonObject medium = Medium("T", kExact, true);
    QJsonArray tracks = medium.value("tracks").toArray();
    // Track 2 (listed first) has a guest; track 1 has no title of its own.
    QJsonObject two = tracks[0].toObject();
    two.insert("artist-credit", Credit("Singer", "Guest"));
    tracks[0] = two;
    QJsonObject one = tracks[1].toObject();
    one.remove("title");
    one.insert("recording", QJsonObject{{"title", "From the recording"}});
    tracks[1] = one;
    medium.insert("tracks", tracks);
    QJsonObject release = Release("0a1b2c3d-0000-4000-8000-000000000001", "2000", {medium});
    release.insert("title", "丸のアルバム");

    DiscInfo info;
    QCOMPARE(MusicBrainzAnswer::Parse(Answer({release}), Toc(), kDisc, &info), Kind::Found);
    QCOMPARE(info.releaseId, QStringLiteral("0a1b2c3d-0000-4000-8000-000000000001"));
    QCOMPARE(info.album, QStringLiteral("丸のアルバム"));
    QCOMPARE(info.albumArtist, QStringLiteral("Band 0a1b2c3d-0000-4000-8000-000000000001"));
    QVERIFY(info.hasFront);
    QCOMPARE(info.tracks.size(), std::size_t(2));
    QCOMPARE(info.tracks[0].title, QStringLiteral("From the recording"));
    QCOMPARE(info.tracks[0].artist, info.albumArtist);
    QCOMPARE(info.tracks[1].title, QStringLiteral("T 2"));
    QCOMPARE(info.tracks[1].artist, QStringLiteral("Singer & Guest"));
}

void TestAnswer::kinds_data() {
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<Kind>("kind");
    QTest::newRow("the service's not found")
        << QByteArray(R"({"error":"Not Found"})") << Kind::NotFound;
    QTest::newRow("no releases") << QByteArray(R"({"releases":[]})") << Kind::NotFound;
    QTest::newRow("not JSON") << QByteArray("<html>busy</html>") << Kind::Malformed;
    QTest::newRow("cut short") << Answer({Release("a", "2000", {Medium("A", kExact)})}).left(80)
                               << Kind::Malformed;
    QTest::newRow("an array") << QByteArray("[1,2]") << Kind::Malformed;
    QTest::newRow("releases not a list")
        << QByteArray(R"({"releases":{"id":"a"}})") << Kind::Malformed;
    QTest::newRow("releases without media")
        << QByteArray(R"({"releases":[{"id":"a"},7,null]})") << Kind::Malformed;
    QTest::newRow("media without tracks")
        << QByteArray(R"({"releases":[{"id":"a","media":[{"tracks":[]},{"tracks":"x"}]}]})")
        << Kind::Malformed;
}

void TestAnswer::kinds() {
    QFETCH(QByteArray, json);
    QFETCH(Kind, kind);
    DiscInfo info;
    info.album = QStringLiteral("untouched");
    QCOMPARE(MusicBrainzAnswer::Parse(json, Toc(), kDisc, &info), kind);
    QCOMPARE(info.album, QStringLiteral("untouched"));
}

QTEST_GUILESS_MAIN(TestAnswer)
#include "tst_answer.moc"
