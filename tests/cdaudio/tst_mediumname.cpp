// The names a disc is handed over by (file: and cdda: URLs, paths) and the bytes the driver opens
// for them; and a disc whose file name is not UTF-8, opened by its URL and through QMARU_CDROM.

#include "DiscImage.h"
#include "RawNamedFile.h"
#include "cdaudio/MediumName.h"
#include "cdaudio/OpenMedium.h"

#include <QFile>
#include <QTest>
#include <QUrl>
#include <array>
#include <climits>
#include <unistd.h>

using namespace cdaudio;
using testsupport::DiscImage;
using testsupport::RawNamedFile;

namespace {

// Which of the two reads a name: a file: or cdda: URL reads the same through both, anything
// else only through mediumPathOf (mediumPathOfUri refuses it).
enum class ReadBy { Both, NameOnly };

const QByteArray Refused; // null: no bytes at all

// Stands for this machine's name in a row, as gethostname() gives it and in capitals.
const QByteArray kHost = "{host}";
const QByteArray kHostInCapitals = "{HOST}";

const QByteArray kLatin1Sheet = "caf\xe9.cue";

QByteArray hostName() {
    std::array<char, HOST_NAME_MAX + 1> name{};
    if (::gethostname(name.data(), name.size() - 1) != 0)
        return {};
    return QByteArray(name.data());
}

QByteArray bytesOf(const std::optional<std::string>& path) {
    return path ? QByteArray::fromStdString(*path) : Refused;
}

} // namespace

Q_DECLARE_METATYPE(ReadBy)

class TestMediumName : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void pathOf_data();
    void pathOf();
    void throughQUrl_data();
    void throughQUrl();
    void opensLatin1Name_data();
    void opensLatin1Name();

private:
    std::unique_ptr<DiscImage> disc_;
    std::unique_ptr<RawNamedFile> latin1Sheet_; // the disc's sheet under a name that is not UTF-8
    QByteArray roundTrip_;                      // that name as a QString gives it back
};

void TestMediumName::initTestCase() {
    QVERIFY(!hostName().isEmpty());
    disc_ = std::make_unique<DiscImage>(QStringList{"2.0", "2.0"});
    QVERIFY2(disc_->isValid(), qPrintable(disc_->error()));
    QFile sheet(disc_->cuePath());
    QVERIFY(sheet.open(QIODevice::ReadOnly));
    // The sheet names its .bin relative to its folder, so the copy beside it is the same disc.
    latin1Sheet_ = std::make_unique<RawNamedFile>(
        QFile::encodeName(disc_->dirPath()) + '/' + kLatin1Sheet, sheet.readAll());
    QVERIFY(latin1Sheet_->isValid());
    QVERIFY(latin1Sheet_->url().endsWith("/caf%E9.cue"));
    // Through a QString, as Qt hands a file name over: not the file's bytes any more.
    roundTrip_ = QString::fromUtf8(latin1Sheet_->path()).toUtf8();
    QVERIFY(roundTrip_ != latin1Sheet_->path());
}

void TestMediumName::cleanup() {
    qunsetenv("QMARU_CDROM");
}

void TestMediumName::pathOf_data() {
    QTest::addColumn<ReadBy>("readBy");
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QByteArray>("path"); // Refused: the name stands for nothing

    const auto both = [](const char* tag, const QByteArray& name, const QByteArray& path) {
        QTest::newRow(tag) << ReadBy::Both << name << path;
    };
    both("a file", "file:///home/u/album.cue", "/home/u/album.cue");
    both("a file, escaped", "file:///home/u/My%20Album/%E4%B8%B8.cue",
         "/home/u/My Album/\xe4\xb8\xb8.cue");
    both("a Latin-1 name, escaped", "file:///tmp/caf%E9.cue", "/tmp/caf\xe9.cue");
    both("a Latin-1 name, escaped in lower case", "file:///tmp/caf%e9.cue", "/tmp/caf\xe9.cue");
    both("a Latin-1 name, raw", "file:///tmp/caf\xe9.cue", "/tmp/caf\xe9.cue");
    both("raw UTF-8 and spaces", "file:///home/u/My Album/\xe4\xb8\xb8.cue",
         "/home/u/My Album/\xe4\xb8\xb8.cue");
    both("an escaped slash", "file:///tmp/a%2Fb.cue", "/tmp/a/b.cue");
    both("an escaped percent sign", "file:///tmp/100%25.cue", "/tmp/100%.cue");
    both("an escaped question mark", "file:///tmp/a%3F.cue", "/tmp/a?.cue");
    both("a query ends the path", "file:///tmp/a.cue?t=3", "/tmp/a.cue");
    both("a fragment ends the path", "file:///tmp/a.cue#t=3", "/tmp/a.cue");
    both("a folder", "file:///home/u/rips/", "/home/u/rips/");
    both("no authority", "file:/srv/a.toc", "/srv/a.toc");
    both("the scheme in capitals", "FILE:///srv/a.toc", "/srv/a.toc");
    both("localhost", "file://localhost/srv/a.toc", "/srv/a.toc");
    both("localhost in capitals", "file://LocalHost/srv/a.toc", "/srv/a.toc");
    both("this machine's name", "file://" + kHost + "/srv/a.toc", "/srv/a.toc");
    both("this machine's name in capitals", "file://" + kHostInCapitals + "/srv/a.toc",
         "/srv/a.toc");
    both("another host", "file://nas/srv/a.cue", Refused);
    both("a host that begins with this machine's name", "file://" + kHost + "x/srv/a.cue", Refused);
    // A user and a port mean nothing for a file, and were always left out.
    both("this machine with a port", "file://localhost:80/srv/a.toc", "/srv/a.toc");
    both("this machine with a user", "file://u@localhost/srv/a.toc", "/srv/a.toc");
    both("another host with a user", "file://localhost@nas/srv/a.toc", Refused);
    both("a port that is no number", "file://localhost:x/srv/a.toc", Refused);
    both("a relative path", "file:a.cue", "a.cue");
    both("no path", "file://", Refused);
    both("localhost, no path", "file://localhost", Refused);
    both("the scheme alone", "file:", Refused);
    both("a query alone", "file://localhost?/srv/a.cue", Refused);
    both("a broken escape", "file:///tmp/a%G1.cue", Refused);
    both("a trailing percent sign", "file:///tmp/a.cue%", Refused);
    both("an escape cut short", "file:///tmp/a.cue%4", Refused);
    both("an escaped NUL", "file:///tmp/a.cue%00.txt", Refused);

    both("GVfs: the drive as host", "cdda://sr1", "/dev/sr1");
    both("GVfs: the drive's root", "cdda://sr0/", "/dev/sr0");
    both("GVfs: a track of the drive", "cdda://sr1/Track%203.wav", "/dev/sr1");
    both("the drive in capitals", "CDDA://SR1", "/dev/sr1");
    both("the drive with a query", "cdda://sr1?track=3", "/dev/sr1");
    both("the drive with a port", "cdda://sr1:80", "/dev/sr1");
    both("the drive with a user", "cdda://u@sr1", "/dev/sr1");
    both("the drive with a port that is no number", "cdda://sr1:x", Refused);
    both("the drive as ..", "cdda://../", Refused);
    both("a track with a broken escape", "cdda://sr1/Track%2", Refused);
    both("the device's path", "cdda:///dev/sr1", "/dev/sr1");
    both("the device's path, no authority", "cdda:/dev/sr1", "/dev/sr1");
    both("the device's path, escaped", "cdda:///dev/sr%31", "/dev/sr1");
    both("the device's path, not cleaned", "cdda:///dev/../dev/./cdrom//", "/dev/cdrom");
    both("a path out of /dev", "cdda:///dev/../etc/passwd", Refused);
    both("a path above the root", "cdda:///../dev/sr1", Refused);
    both("/dev itself", "cdda:///dev/", Refused);
    both("a path outside /dev", "cdda:///home/u/a.cue", Refused);
    both("a relative device path", "cdda:dev/sr1", Refused);
    both("no drive named", "cdda://", Refused);

    const auto nameOnly = [](const char* tag, const QByteArray& name, const QByteArray& path) {
        QTest::newRow(tag) << ReadBy::NameOnly << name << path;
    };
    nameOnly("an absolute path", "/home/u/album.cue", "/home/u/album.cue");
    nameOnly("a relative path", "rips/album.cue", "rips/album.cue");
    nameOnly("a Latin-1 path", "/tmp/caf\xe9.cue", "/tmp/caf\xe9.cue");
    nameOnly("a path is not decoded", "/tmp/caf%E9.cue", "/tmp/caf%E9.cue");
    nameOnly("another scheme: a relative path", "https://example.org/a.cue",
             "https://example.org/a.cue");
    nameOnly("KDE's audiocd: a relative path", "audiocd:/?device=/dev/sr0",
             "audiocd:/?device=/dev/sr0");
    nameOnly("a path with a NUL", QByteArray("/tmp/a.cue\0.txt", 15), Refused);
    nameOnly("empty", "", Refused);
}

void TestMediumName::pathOf() {
    QFETCH(ReadBy, readBy);
    QFETCH(QByteArray, name);
    QFETCH(QByteArray, path);
    const QByteArray host = hostName();
    name.replace(kHost, host).replace(kHostInCapitals, host.toUpper());
    const std::string_view given(name.constData(), std::size_t(name.size()));

    const QByteArray asName = bytesOf(mediumPathOf(given));
    QCOMPARE(asName.isNull(), path.isNull());
    QCOMPARE(asName, path);
    const QByteArray asUri = bytesOf(mediumPathOfUri(given));
    const QByteArray uriPath = readBy == ReadBy::Both ? path : Refused;
    QCOMPARE(asUri.isNull(), uriPath.isNull());
    QCOMPARE(asUri, uriPath);
}

// A drop hands the URL over in QUrl's fully encoded form: its bytes must survive the parse.
void TestMediumName::throughQUrl_data() {
    QTest::addColumn<QByteArray>("dragged"); // a line of the drag's text/uri-list
    QTest::addColumn<QByteArray>("path");

    QTest::newRow("an escape that is not UTF-8")
        << QByteArray("file:///tmp/caf%E9.cue") << QByteArray("/tmp/caf\xe9.cue");
    QTest::newRow("the same in lower case")
        << QByteArray("file:///tmp/caf%e9.cue") << QByteArray("/tmp/caf\xe9.cue");
    QTest::newRow("escaped UTF-8") << QByteArray("file:///tmp/My%20Album/%E4%B8%B8.cue")
                                   << QByteArray("/tmp/My Album/\xe4\xb8\xb8.cue");
    QTest::newRow("an escaped slash")
        << QByteArray("file:///tmp/a%2Fb.cue") << QByteArray("/tmp/a/b.cue");
    QTest::newRow("an escaped percent sign")
        << QByteArray("file:///tmp/100%25.cue") << QByteArray("/tmp/100%.cue");
    QTest::newRow("this machine") << QByteArray("file://localhost/tmp/a.cue")
                                  << QByteArray("/tmp/a.cue");
}

void TestMediumName::throughQUrl() {
    QFETCH(QByteArray, dragged);
    QFETCH(QByteArray, path);
    // As QMimeData reads a uri-list, and as QUrl reads encoded bytes.
    for (const QUrl& url : {QUrl(QString::fromUtf8(dragged)), QUrl::fromEncoded(dragged)}) {
        const QString encoded = QString::fromLatin1(url.toEncoded());
        QCOMPARE(bytesOf(mediumPathOfUri(encoded.toStdString())), path);
    }
}

void TestMediumName::opensLatin1Name_data() {
    QTest::addColumn<QByteArray>("source");
    QTest::addColumn<QByteArray>("fromEnv"); // QMARU_CDROM
    QTest::addColumn<bool>("opens");

    const QByteArray url = latin1Sheet_->url();
    const QByteArray path = latin1Sheet_->path();
    QTest::newRow("a file URL") << url << QByteArray() << true;
    QTest::newRow("the path") << path << QByteArray() << true;
    QTest::newRow("a file URL in QMARU_CDROM") << QByteArray() << url << true;
    QTest::newRow("the path in QMARU_CDROM") << QByteArray() << path << true;
    QTest::newRow("the path through a QString") << roundTrip_ << QByteArray() << false;
    QTest::newRow("a URL of another host") << "file://nas" + path << QByteArray() << false;
    QTest::newRow("a URL of another host in QMARU_CDROM")
        << QByteArray() << "file://nas" + path << false;
}

void TestMediumName::opensLatin1Name() {
    QFETCH(QByteArray, source);
    QFETCH(QByteArray, fromEnv);
    QFETCH(bool, opens);
    if (fromEnv.isEmpty())
        qunsetenv("QMARU_CDROM");
    else
        qputenv("QMARU_CDROM", fromEnv);

    std::string error;
    const std::unique_ptr<Medium> medium = openMedium(source.toStdString(), &error);
    if (!opens) {
        QVERIFY(!medium);
        const QByteArray given = source.isEmpty() ? fromEnv : source;
        QCOMPARE(QByteArray::fromStdString(error),
                 "Cannot open \"" + given + "\": no such drive or file.");
        return;
    }
    QVERIFY2(medium, error.c_str());
    const std::optional<Toc> toc = medium->readToc();
    QVERIFY(toc);
    QCOMPARE(toc->lastTrack, 2);
    // The sheet it opened is the one of that name, not the generated one beside it.
    const std::vector<std::string> files = medium->files();
    QVERIFY(!files.empty());
    QCOMPARE(QByteArray::fromStdString(files.front()), latin1Sheet_->path());
}

QTEST_GUILESS_MAIN(TestMediumName)
#include "tst_mediumname.moc"
