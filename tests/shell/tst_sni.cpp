// The tray icon as a StatusNotifierItem: a watcher of the test's own runs on the rig's private
// session bus, so Qt registers the icon over D-Bus, and the test calls the item as a panel
// would, from a connection of its own. On the rig's Wayland variant the rig's own watcher is
// the notification area, and its log carries the same reports.

#include "CompositorShot.h"
#include "ErrorBoxWatcher.h"
#include "MenuCatcher.h"
#include "PlayerStartUp.h"
#include "Settle.h"
#include "SkinFile.h"
#include "TestMain.h"
#include "TickCounter.h"
#include "TwelveTrackDisc.h"
#include "Xdotool.h"
#include "forms/Unit1.h"
#include "framework/TMediaPlayer.h"
#include "framework/TMenuItem.h"
#include "framework/TPopupMenu.h"
#include "framework/TSpeedButton.h"
#include "framework/TTimer.h"
#include "mci/TimeFormat.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusVariant>
#include <QFile>
#include <QMenu>
#include <QProcess>
#include <QSystemTrayIcon>
#include <QTemporaryDir>
#include <QtEndian>
#include <memory>

using mci::TmsfTrack;
using testsupport::DiscImage;

namespace {

const QString kItemPath = QStringLiteral("/StatusNotifierItem");
const QString kItemInterface = QStringLiteral("org.kde.StatusNotifierItem");

struct Pixmap {
    int width = 0;
    int height = 0;
    QByteArray data;
};

QList<Pixmap> ReadPixmaps(const QDBusArgument& argument) {
    QList<Pixmap> pixmaps;
    argument.beginArray();
    while (!argument.atEnd()) {
        Pixmap pixmap;
        argument.beginStructure();
        argument >> pixmap.width >> pixmap.height >> pixmap.data;
        argument.endStructure();
        pixmaps << pixmap;
    }
    argument.endArray();
    return pixmaps;
}

// ARGB32 in network byte order, as the protocol carries icons.
QByteArray NetworkArgb(const QImage& image) {
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    QByteArray data;
    for (int y = 0; y < argb.height(); ++y) {
        for (int x = 0; x < argb.width(); ++x) {
            const quint32 pixel = qToBigEndian(quint32(argb.pixel(x, y)));
            data.append(reinterpret_cast<const char*>(&pixel), sizeof pixel);
        }
    }
    return data;
}

} // namespace

class TestTraySni : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void itemIsRegisteredWithTheWatcher();
    void itemCarriesTheIconAndTip();
    void activateShowsTheHiddenWindow();
    void contextMenuOpensTheMenuAtTheCursor_data();
    void contextMenuOpensTheMenuAtTheCursor();
    void secondaryActivateDoesNothing();

private:
    // Calls a method of the item over the bus and waits for its answer, running the event
    // loop meanwhile: the item lives on this thread.
    QDBusMessage Call(const QString& service, const QString& path, const QString& interface,
                      const QString& method, const QVariantList& arguments);
    QDBusMessage CallItem(const QString& method, const QVariantList& arguments,
                          const QString& interface = kItemInterface) {
        return Call(service_, kItemPath, interface, method, arguments);
    }
    QVariant ItemProperty(const QString& name);
    void HideWindow();
    // The watcher's reports so far, "ready" and "item …" lines.
    QStringList Reports();

    DiscImage disc_{TwelveTrackDisc()};
    QTemporaryDir folder_;
    QProcess watcher_;
    QStringList reports_;
    QString caller_;
    QString service_;
    QDBusConnection host_{QStringLiteral("unconnected")};
    std::unique_ptr<TickCounter> ticks_;
    std::unique_ptr<MenuCatcher> menu_;
};

void TestTraySni::initTestCase() {
    QVERIFY2(disc_.isValid(), qPrintable(disc_.error()));
    QVERIFY2(!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"), "needs the rig's bus");

    // The watcher has to be there before the program asks whether a tray exists.
    if (qEnvironmentVariableIsEmpty("QMARU_TEST_SNIWATCHER_LOG")) {
        connect(&watcher_, &QProcess::readyReadStandardOutput, this, [this] {
            while (watcher_.canReadLine())
                reports_ << QString::fromUtf8(watcher_.readLine()).trimmed();
        });
        watcher_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        watcher_.start(QStringLiteral(QMARU_SNIWATCHER_PATH), {});
        QVERIFY(watcher_.waitForStarted(5000));
    }
    QTRY_VERIFY_WITH_TIMEOUT(Reports().contains(QStringLiteral("ready")), 10000);

    host_ = QDBusConnection::connectToBus(QDBusConnection::SessionBus,
                                          QStringLiteral("qmaru-test-host"));
    QVERIFY(host_.isConnected());

    qputenv("QMARU_CDROM", disc_.cuePath().toUtf8());
    QVERIFY(WriteSkin(folder_.filePath("skin.bmp")));
    ErrorBoxWatcher boxes;
    StartPlayer(folder_.path());
    QCOMPARE(boxes.Texts(), QStringList());
    QVERIFY(QTest::qWaitForWindowExposed(Form1));

    QTRY_VERIFY_WITH_TIMEOUT(!Reports().filter(QStringLiteral("item ")).isEmpty(), 10000);
    const QStringList item = Reports().filter(QStringLiteral("item ")).first().split(u' ');
    QCOMPARE(item.size(), 3);
    caller_ = item.at(1);
    service_ = item.at(2);
    ticks_ = std::make_unique<TickCounter>(Form1->Timer);
}

void TestTraySni::cleanupTestCase() {
    ticks_.reset();
    if (watcher_.state() == QProcess::NotRunning)
        return;
    // It ends when its input closes; its PID is ended otherwise.
    watcher_.closeWriteChannel();
    if (!watcher_.waitForFinished(5000)) {
        watcher_.kill();
        watcher_.waitForFinished(2000);
    }
}

void TestTraySni::init() {
    menu_ = std::make_unique<MenuCatcher>(Form1->PopupMenu1->Menu());
    if (!Form1->Visible())
        Form1->Show();
    QTest::mouseClick(Form1->SpeedButton_Stop, Qt::LeftButton);
    Form1->MediaPlayer1->SetPosition(3);
}

void TestTraySni::cleanup() {
    menu_.reset();
    Form1->Timer->SetInterval(TForm1::kShownTickMs);
}

QStringList TestTraySni::Reports() {
    const QString log = qEnvironmentVariable("QMARU_TEST_SNIWATCHER_LOG");
    if (log.isEmpty())
        return reports_;
    QFile file(log);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList lines;
    for (const QByteArray& line : file.readAll().split('\n'))
        if (!line.trimmed().isEmpty())
            lines << QString::fromUtf8(line).trimmed();
    return lines;
}

QDBusMessage TestTraySni::Call(const QString& service, const QString& path,
                               const QString& interface, const QString& method,
                               const QVariantList& arguments) {
    QDBusMessage call = QDBusMessage::createMethodCall(service, path, interface, method);
    call.setArguments(arguments);
    QDBusPendingCall pending = host_.asyncCall(call, 20000);
    // The item lives in this process: the event loop runs while the call is out.
    if (!QTest::qWaitFor([&] { return pending.isFinished(); }, 25000))
        return {}; // not a reply
    return pending.reply();
}

QVariant TestTraySni::ItemProperty(const QString& name) {
    const QDBusMessage reply = CallItem(QStringLiteral("Get"), {kItemInterface, name},
                                        QStringLiteral("org.freedesktop.DBus.Properties"));
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return {};
    return reply.arguments().first().value<QDBusVariant>().variant();
}

void TestTraySni::HideWindow() {
    QTest::mouseClick(Form1->SpeedButton_Hide, Qt::LeftButton);
    // A notification area exists, so Hide really hides.
    QTRY_VERIFY(!Form1->isVisible());
    QVERIFY(!Form1->isMinimized());
    QCOMPARE(Form1->Timer->Interval(), TForm1::kHiddenTickMs);
}

void TestTraySni::itemIsRegisteredWithTheWatcher() {
    QVERIFY(QSystemTrayIcon::isSystemTrayAvailable());
    // Registered by a connection of the program's, under a name that connection owns.
    QCOMPARE(host_.interface()->servicePid(caller_).value(),
             uint(QCoreApplication::applicationPid()));
    // Named by the connection's own unique name, or by a name of the item's kind.
    QVERIFY2(service_ == caller_ ||
                 service_.startsWith(QStringLiteral("org.kde.StatusNotifierItem-%1-")
                                         .arg(QCoreApplication::applicationPid())),
             qPrintable(service_));
    QCOMPARE(host_.interface()->serviceOwner(service_).value(), caller_);
    const QDBusMessage items = Call(
        QStringLiteral("org.kde.StatusNotifierWatcher"), QStringLiteral("/StatusNotifierWatcher"),
        QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"),
        {QStringLiteral("org.kde.StatusNotifierWatcher"),
         QStringLiteral("RegisteredStatusNotifierItems")});
    QCOMPARE(items.type(), QDBusMessage::ReplyMessage);
    QCOMPARE(items.arguments().first().value<QDBusVariant>().variant().toStringList(),
             QStringList{service_});
    // Exactly one icon.
    QCOMPARE(Reports().filter(QStringLiteral("item ")).size(), 1);
}

void TestTraySni::itemCarriesTheIconAndTip() {
    const QImage source = Application->Icon().pixmap(32, 32).toImage();
    QCOMPARE(source.size(), QSize(32, 32));
    const QList<Pixmap> pixmaps = ReadPixmaps(ItemProperty("IconPixmap").value<QDBusArgument>());
    QVERIFY(!pixmaps.isEmpty());
    bool found = false;
    for (const Pixmap& pixmap : pixmaps) {
        QCOMPARE(pixmap.data.size(), pixmap.width * pixmap.height * 4);
        if (pixmap.width == 32 && pixmap.height == 32) {
            found = true;
            QVERIFY(pixmap.data == NetworkArgb(source));
        }
    }
    QVERIFY2(found, "no 32 x 32 picture");

    const QDBusArgument tip = ItemProperty("ToolTip").value<QDBusArgument>();
    QString iconName;
    QString title;
    QString text;
    tip.beginStructure();
    tip >> iconName;
    ReadPixmaps(tip); // the tip's own pictures, between its icon name and its title
    tip >> title >> text;
    tip.endStructure();
    QCOMPARE(title, QStringLiteral("Ｑ丸"));
    QCOMPARE(ItemProperty("Status").toString(), QStringLiteral("Active"));
    // The program has no menu of Qt's for the icon: the panel asks for ContextMenu instead.
    QCOMPARE(ItemProperty("ItemIsMenu").toBool(), false);
}

void TestTraySni::activateShowsTheHiddenWindow() {
    // On Wayland the compositor's picture tells that the window really went and came back.
    const bool onWeston = compositorshot::OnWeston();
    const QRgb skin = qRgb(20, 30, 90);
    HideWindow();
    if (onWeston)
        QTRY_COMPARE(compositorshot::Count(compositorshot::Take(), skin), 0);
    ticks_->Reset();
    const QDBusMessage reply = CallItem(QStringLiteral("Activate"), {200, 10});
    QCOMPARE(reply.type(), QDBusMessage::ReplyMessage);
    QTRY_VERIFY(Form1->isVisible());
    QVERIFY(QTest::qWaitForWindowExposed(Form1));
    if (onWeston)
        QTRY_VERIFY(compositorshot::Count(compositorshot::Take(), skin) > 200 * 80);
    QCOMPARE(Form1->Timer->Interval(), TForm1::kShownTickMs);
    QTRY_VERIFY_WITH_TIMEOUT(ticks_->Ticks() >= 4, 5000);
    QCOMPARE(menu_->Opened(), 0);
}

void TestTraySni::contextMenuOpensTheMenuAtTheCursor_data() {
    QTest::addColumn<int>("track");
    QTest::addColumn<QPoint>("cursor");
    QTest::addColumn<bool>("hidden");
    QTest::addColumn<QString>("trackCaption");
    QTest::addColumn<QString>("timeCaption");
    QTest::newRow("track 3, room to the right and below")
        << 3 << QPoint(150, 200) << false << "Track=3/12"
        << "Time=4:5/52:30";
    QTest::newRow("track 10, window hidden, bottom-right corner")
        << 10 << QPoint(1010, 750) << true << "Track=10/12"
        << "Time=4:10/52:30";
    QTest::newRow("track 7, back at the top left") << 7 << QPoint(40, 30) << false << "Track=7/12"
                                                   << "Time=6:2/52:30";
}

void TestTraySni::contextMenuOpensTheMenuAtTheCursor() {
    QFETCH(int, track);
    QFETCH(QPoint, cursor);
    QFETCH(bool, hidden);
    QFETCH(QString, trackCaption);
    QFETCH(QString, timeCaption);
    Form1->MediaPlayer1->SetPosition(std::uint32_t(track));
    if (hidden)
        HideWindow();
    // The menu goes where the pointer is, whatever point the panel passes. A Wayland client
    // can neither move the pointer nor learn where it is: there the compositor places the menu.
    const bool onX11 = xdotool::OnX11();
    if (onX11) {
        QVERIFY(xdotool::Run(xdotool::MoveTo(cursor)));
        QTRY_COMPARE(QCursor::pos(), cursor);
    }

    ErrorBoxWatcher boxes;
    menu_->SetChoice(timeCaption);
    const QDBusMessage reply = CallItem(QStringLiteral("ContextMenu"), {0, 0});
    QCOMPARE(reply.type(), QDBusMessage::ReplyMessage);
    QTRY_COMPARE(menu_->Closed(), 1);
    QVERIFY(!menu_->TimedOut());
    QVERIFY(!menu_->ChoiceMissing());
    QCOMPARE(menu_->Opened(), 1);

    QCOMPARE(menu_->Captions(), (QStringList{"再生", "停止", "次曲→", "前曲←", trackCaption,
                                             timeCaption, "取り出し", "-", "Ver.", "終了"}));
    if (onX11) {
        QCOMPARE(menu_->Cursor(), cursor);
        QVERIFY2(menu_->PlacementProblem().isEmpty(), qPrintable(menu_->PlacementProblem()));
    }
    // Time only closes the menu: nothing has come of the choice once what it queued has run.
    QVERIFY(settle::QueuedWork());
    QCOMPARE(Form1->isVisible(), !hidden);
    QCOMPARE(Form1->MediaPlayer1->Mode(), mpStopped);
    QCOMPARE(TmsfTrack(Form1->MediaPlayer1->Position()), unsigned(track));
    QCOMPARE(Form1->PlayFlag, 0);
    QCOMPARE(boxes.Count(), 0);
}

void TestTraySni::secondaryActivateDoesNothing() {
    HideWindow();
    const QString track = Form1->Menu_Track->Caption();
    const QDBusMessage reply = CallItem(QStringLiteral("SecondaryActivate"), {200, 10});
    QCOMPARE(reply.type(), QDBusMessage::ReplyMessage);
    // Handled with the reply; what it queued has run after this.
    QVERIFY(settle::QueuedWork());
    QVERIFY(!Form1->isVisible());
    QCOMPARE(Form1->Timer->Interval(), TForm1::kHiddenTickMs);
    QCOMPARE(menu_->Opened(), 0);
    QCOMPARE(Form1->Menu_Track->Caption(), track);
}

QMARU_TEST_MAIN(TestTraySni)
#include "tst_sni.moc"
