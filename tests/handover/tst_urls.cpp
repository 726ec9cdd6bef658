// The URLs the desktop hands discs over with, and the names the player opens for them.

#include "shell/ShellApi.h"

#include <QTest>

class TestUrls : public QObject {
    Q_OBJECT
private slots:
    void pathFromUrl_data();
    void pathFromUrl();
};

void TestUrls::pathFromUrl_data() {
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("path"); // empty: the URL names nothing the player opens
    QTest::newRow("a file") << "file:///home/u/album.cue"
                            << "/home/u/album.cue";
    QTest::newRow("a file, escaped") << "file:///home/u/My%20Album/%E4%B8%B8.cue"
                                     << "/home/u/My Album/丸.cue";
    QTest::newRow("a file on this host") << "file://localhost/srv/a.toc"
                                         << "/srv/a.toc";
    QTest::newRow("a folder") << "file:///home/u/rips/"
                              << "/home/u/rips/";
    QTest::newRow("a file on another host") << "file://nas/srv/a.cue"
                                            << "";
    QTest::newRow("GVfs: the drive as host") << "cdda://sr1"
                                             << "/dev/sr1";
    QTest::newRow("GVfs: the drive's root") << "cdda://sr0/"
                                            << "/dev/sr0";
    QTest::newRow("GVfs: a track of the drive") << "cdda://sr1/Track%203.wav"
                                                << "/dev/sr1";
    QTest::newRow("the device's path") << "cdda:///dev/sr1"
                                       << "/dev/sr1";
    QTest::newRow("the device's path, not cleaned") << "cdda:///dev/../dev/cdrom"
                                                    << "/dev/cdrom";
    QTest::newRow("a path outside /dev") << "cdda:///home/u/a.cue"
                                         << "";
    QTest::newRow("no drive named") << "cdda://"
                                    << "";
    QTest::newRow("another scheme") << "https://example.org/a.cue"
                                    << "";
    QTest::newRow("KDE's audiocd") << "audiocd:/?device=/dev/sr0"
                                   << "";
    QTest::newRow("no URL") << "/home/u/album.cue"
                            << "";
    QTest::newRow("empty") << ""
                           << "";
}

void TestUrls::pathFromUrl() {
    QFETCH(QString, url);
    QFETCH(QString, path);
    QString found = QStringLiteral("(untouched)");
    QCOMPARE(PathCreateFromUrl(url, &found), !path.isEmpty());
    if (!path.isEmpty())
        QCOMPARE(found, path);
}

QTEST_APPLESS_MAIN(TestUrls)
#include "tst_urls.moc"
