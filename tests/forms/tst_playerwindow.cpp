#include "CompositorShot.h"
#include "DiscImage.h"
#include "ErrorBoxWatcher.h"
#include "PlayerButtons.h"
#include "TestMain.h"
#include "forms/Unit1.h"
#include "framework/TFont.h"
#include "framework/TImage.h"
#include "framework/TLabel.h"
#include "framework/TMediaPlayer.h"
#include "framework/TMenuItem.h"
#include "framework/TPicture.h"
#include "framework/TPopupMenu.h"
#include "framework/TSpeedButton.h"
#include "framework/TTimer.h"

#include <QAccessible>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QMenu>
#include <QMessageBox>
#include <QRawFont>
#include <QScreen>
#include <QSet>
#include <QSystemTrayIcon>
#include <QTemporaryDir>
#include <QWindow>
#include <memory>

namespace {

// The window states a widget has taken, in order.
class StateChanges : public QObject {
public:
    explicit StateChanges(QWidget* widget)
        : widget_(widget) {
        widget->installEventFilter(this);
    }
    ~StateChanges() override { widget_->removeEventFilter(this); }
    QList<Qt::WindowStates> taken;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::WindowStateChange)
            taken << widget_->windowState();
        return false;
    }

private:
    QWidget* widget_;
};

// Builds the player window as start-up does, in a folder of the test's own.
class PlayerWindow {
public:
    explicit PlayerWindow(const QString& folder) {
        previous_ = QDir::currentPath();
        QDir::setCurrent(folder);
        Form1 = static_cast<TForm1*>(::operator new(sizeof(TForm1)));
        new (Form1) TForm1(nullptr);
        Form1->DoCreate();
    }
    ~PlayerWindow() {
        delete Form1;
        Form1 = nullptr;
        QDir::setCurrent(previous_);
    }
    TForm1* operator->() const { return Form1; }

private:
    QString previous_;
};

// A 24-bit bitmap whose pixel (x, y) is Colour(x, y), written bottom-up as Windows does.
QColor Colour(int x, int y) {
    return QColor((x * 7) % 256, (y * 11) % 256, ((x + y) * 3) % 256);
}

void WriteBitmap(const QString& path, int width, int height) {
    QImage image(width, height, QImage::Format_RGB888);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixelColor(x, y, Colour(x, y));
    QVERIFY(image.save(path, "BMP"));
}

bool NearlyYellow(QRgb pixel) {
    return qRed(pixel) > 200 && qGreen(pixel) > 200 && qBlue(pixel) < 90;
}

int CountYellow(const QImage& image, const QRect& rect) {
    int count = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x)
            count += NearlyYellow(image.pixel(x, y));
    return count;
}

// Where the skin's top-left corner is in a screenshot: pixels well away from the captions.
bool SkinAt(const QImage& shot, QPoint origin) {
    static const QList<QPoint> samples = {{2, 2},   {3, 35},    {185, 30}, {228, 2},
                                          {2, 108}, {228, 108}, {60, 105}, {186, 60}};
    for (const QPoint& at : samples)
        if (QColor(shot.pixel(origin + at)) != Colour(at.x(), at.y()))
            return false;
    return true;
}

} // namespace

class TestPlayerWindow : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void windowAsTheUserSeesIt();
    void windowAsTheCompositorDrawsIt();
    void controlsInTheirPlaces_data();
    void controlsInTheirPlaces();
    void menuItemsInOrder();
    void skinIsDrawnUnscaledAtTopLeft_data();
    void skinIsDrawnUnscaledAtTopLeft();
    void skinFailures_data();
    void skinFailures();
    void statusLineReachesAccessibility();
    void programIconIs32x32In16Colours();
    void everyTextHasItsGlyphs();

private:
    testsupport::DiscImage disc_{QStringList{"0:05", "0:06", "0:04"}};
    QTemporaryDir folder_;
};

void TestPlayerWindow::initTestCase() {
    QVERIFY2(disc_.isValid(), qPrintable(disc_.error()));
    qputenv("QMARU_CDROM", disc_.cuePath().toUtf8());
    WriteBitmap(folder_.filePath("skin.bmp"), 300, 200);
}

void TestPlayerWindow::windowAsTheUserSeesIt() {
    ErrorBoxWatcher boxes;
    PlayerWindow form(folder_.path());
    QCOMPARE(boxes.Count(), 0);
    // As the form was designed, before the first tick rewrites it (which a slow compositor's
    // first frame may not wait for).
    QCOMPARE(form->Label_Window->Caption(), QStringLiteral("Track 0  Time 00:00"));
    form->Show();
    QVERIFY(QTest::qWaitForWindowExposed(Form1));

    QCOMPARE(form->windowTitle(), QStringLiteral("Ｑ丸　Ｖｅｒ．１．０"));
    QCOMPARE(form->size(), QSize(230, 110));
    // A fixed frame: the window manager is told it can neither grow nor shrink.
    QWindow* window = form->windowHandle();
    QCOMPARE(window->minimumSize(), QSize(230, 110));
    QCOMPARE(window->maximumSize(), QSize(230, 110));
    const Qt::WindowFlags flags = window->flags();
    QVERIFY(flags & Qt::WindowCloseButtonHint);
    QVERIFY(flags & Qt::WindowSystemMenuHint);
    QVERIFY(!(flags & Qt::WindowMinimizeButtonHint));
    QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
    QVERIFY(!window->icon().isNull());
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        // openbox frames it: a title bar above the client area.
        QTRY_VERIFY(window->frameMargins().top() > 0);
        // Maximised, the form takes it back at once. openbox leaves a maximise of a window of
        // fixed size unanswered (its _NET_WM_STATE stays as it was): the take-back is what
        // there is to wait for.
        StateChanges states(Form1);
        form->showMaximized();
        QTRY_VERIFY(states.taken.size() >= 2 && (states.taken.front() & Qt::WindowMaximized) &&
                    !(states.taken.back() & Qt::WindowMaximized));
        QVERIFY(!form->isMaximized());
        QCOMPARE(form->size(), QSize(230, 110));
    }
}

void TestPlayerWindow::windowAsTheCompositorDrawsIt() {
    if (!compositorshot::OnWeston())
        QSKIP("needs the rig's Wayland compositor");
    PlayerWindow form(folder_.path());
    form->Show();
    QVERIFY(QTest::qWaitForWindowExposed(Form1));
    // Qt draws the title bar itself: Weston asks clients to decorate their own windows.
    QTRY_VERIFY(form->windowHandle()->frameMargins().top() > 0);

    for (const bool maximised : {false, true}) {
        if (maximised)
            form->showMaximized(); // refused: a fixed size is not maximised
        // Once the compositor shows the skin, once.
        QImage shot;
        QList<QPoint> found;
        const bool shown = QTest::qWaitFor(
            [&] {
                shot = compositorshot::Take();
                found = shot.isNull() ? QList<QPoint>{}
                                      : compositorshot::Find(shot, QSize(232, 112), SkinAt);
                return shot.isNull() || found.size() == 1;
            },
            10000);
        QVERIFY(!shot.isNull());
        QVERIFY2(shown,
                 qPrintable(QStringLiteral("the skin is on screen %1 times").arg(found.size())));
        const QPoint origin = found.first();
        // The client area is 230 x 110: the skin is cut at its edges.
        QCOMPARE(QColor(shot.pixel(origin + QPoint(229, 50))), Colour(229, 50));
        QVERIFY(QColor(shot.pixel(origin + QPoint(230, 50))) != Colour(230, 50));
        QCOMPARE(QColor(shot.pixel(origin + QPoint(50, 109))), Colour(50, 109));
        QVERIFY(QColor(shot.pixel(origin + QPoint(50, 110))) != Colour(50, 110));
        // Every caption is on screen, and the title bar above the client area.
        for (TSpeedButton* button : form->findChildren<TSpeedButton*>())
            QVERIFY2(CountYellow(shot, button->geometry().translated(origin)) > 15,
                     qPrintable(button->Caption()));
        QVERIFY(CountYellow(shot, form->Label_Window->geometry().translated(origin)) > 60);
        const int titleHeight = form->windowHandle()->frameMargins().top();
        const QRect title(origin.x() + 20, origin.y() - titleHeight, 190, titleHeight);
        QVERIFY(compositorshot::Count(shot.copy(title), qRgb(0x20, 0x40, 0x60)) == 0);
        QCOMPARE(form->size(), QSize(230, 110));
    }
}

void TestPlayerWindow::controlsInTheirPlaces_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("bounds");
    QTest::addColumn<QString>("caption");
    QTest::newRow("Track") << "SpeedButton_Track" << PlayerButtons::kTrack << "Track";
    QTest::newRow("Hide") << "SpeedButton_Hide" << PlayerButtons::kHide << "Hide";
    QTest::newRow("Next") << "SpeedButton_Next" << PlayerButtons::kNext << "Next";
    QTest::newRow("Play") << "SpeedButton_Play" << PlayerButtons::kPlay << "Play";
    QTest::newRow("Stop") << "SpeedButton_Stop" << PlayerButtons::kStop << "Stop";
    QTest::newRow("Open") << "SpeedButton_Open" << PlayerButtons::kOpen << "Open";
    QTest::newRow("Prev") << "SpeedButton_Previous" << PlayerButtons::kPrevious << "Prev";
    QTest::newRow("Repeat") << "SpeedButton_Repeat" << PlayerButtons::kRepeat << "Repeat";
    QTest::newRow("Exit") << "SpeedButton_Exit" << PlayerButtons::kExit << "Exit";
    QTest::newRow("Ver.") << "SpeedButton_About" << PlayerButtons::kAbout << "Ver.";
}

void TestPlayerWindow::controlsInTheirPlaces() {
    QFETCH(QString, name);
    QFETCH(QRect, bounds);
    QFETCH(QString, caption);
    PlayerWindow form(folder_.path());
    form->Show();
    QVERIFY(QTest::qWaitForWindowExposed(Form1));

    auto* button = form->findChild<TSpeedButton*>(name);
    QVERIFY(button);
    QCOMPARE(button->geometry(), bounds);
    QCOMPARE(button->Caption(), caption);
    QCOMPARE(button->Font()->Color(), clYellow);
    QCOMPARE(button->Font()->Height(), -12);
    QCOMPARE(button->Font()->Style(), TFontStyles(fsBold));
    QCOMPARE(button->focusPolicy(), Qt::NoFocus);
    // Buttons lie on the skin and draw only their caption, in yellow.
    QVERIFY(button->parentWidget() == Form1);
    const QImage shot = form->grab().toImage();
    QVERIFY2(CountYellow(shot, bounds) > 15, qPrintable(caption));
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(button);
    QVERIFY(accessible);
    QCOMPARE(accessible->text(QAccessible::Name), caption);
}

void TestPlayerWindow::menuItemsInOrder() {
    PlayerWindow form(folder_.path());
    QStringList captions;
    for (QAction* action : form->PopupMenu1->Menu()->actions())
        captions << (action->isSeparator() ? QStringLiteral("-") : action->text());
    QCOMPARE(captions, (QStringList{"再生", "停止", "次曲→", "前曲←", "Track", "Time", "取り出し",
                                    "-", "Ver.", "終了"}));
    QCOMPARE(form->Menu_Track->Hint(), QStringLiteral("曲番選択へ"));
    QCOMPARE(form->Timer->Interval(), 500); // ticks twice a second while shown
    QVERIFY(form->Timer->Enabled());
    QVERIFY(!form->MediaPlayer1->AutoRewind());
    QCOMPARE(form->MediaPlayer1->DeviceType(), dtCDAudio);
}

void TestPlayerWindow::skinIsDrawnUnscaledAtTopLeft_data() {
    QTest::addColumn<QSize>("skin");
    QTest::newRow("300 x 200: cut at the edges") << QSize(300, 200);
    QTest::newRow("100 x 50: the rest is the window colour") << QSize(100, 50);
    QTest::newRow("230 x 110: exactly") << QSize(230, 110);
}

void TestPlayerWindow::skinIsDrawnUnscaledAtTopLeft() {
    QFETCH(QSize, skin);
    QTemporaryDir folder;
    WriteBitmap(folder.filePath("skin.bmp"), skin.width(), skin.height());
    PlayerWindow form(folder.path());
    form->Show();
    QVERIFY(QTest::qWaitForWindowExposed(Form1));
    const QImage shot = form->grab().toImage().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(shot.size(), QSize(230, 110));

    const QColor face = ToQColor(clBtnFace);
    // Sample a grid away from the captions: the skin where it reaches, the form colour beyond.
    const QList<QPoint> samples = {{2, 2},   {3, 35},  {45, 36},   {124, 100}, {185, 30},
                                   {228, 2}, {2, 108}, {228, 108}, {60, 105},  {186, 60}};
    for (const QPoint& at : samples) {
        const QColor expected =
            at.x() < skin.width() && at.y() < skin.height() ? Colour(at.x(), at.y()) : face;
        QCOMPARE(QColor(shot.pixel(at)), expected);
    }
}

void TestPlayerWindow::skinFailures_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("exists");
    QTest::addColumn<QString>("message");
    QTest::newRow("missing") << QByteArray() << false
                             << QStringLiteral("ﾌｧｲﾙ skin.bmp は開けません.");
    QTest::newRow("empty: no error, no picture") << QByteArray() << true << QString();
    QTest::newRow("shorter than the header")
        << QByteArray("BM\x10\0\0", 5) << true << QStringLiteral("ｽﾄﾘｰﾑからの読み込みｴﾗｰ.");
    QTest::newRow("a text file") << QByteArray("this is not a picture at all\n") << true
                                 << QStringLiteral("ﾋﾞｯﾄﾏｯﾌﾟｲﾒｰｼﾞが不正です.");
    QTest::newRow("BM then garbage") << QByteArray("BM").append(40, '\x7f') << true
                                     << QStringLiteral("ﾋﾞｯﾄﾏｯﾌﾟｲﾒｰｼﾞが不正です.");
}

void TestPlayerWindow::skinFailures() {
    QFETCH(QByteArray, content);
    QFETCH(bool, exists);
    QFETCH(QString, message);
    QTemporaryDir folder;
    if (exists) {
        QFile file(folder.filePath("skin.bmp"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    // A skin beside the program but not in the current folder is not looked at.
    QFile::copy(folder_.filePath("skin.bmp"), QCoreApplication::applicationDirPath() + "/skin.bmp");

    ErrorBoxWatcher boxes;
    // The report comes up while the form is being created, before any window shows.
    bool windowVisibleAtReport = true;
    boxes.OnShown([&](QMessageBox*) { windowVisibleAtReport = Form1 && Form1->isVisible(); });
    PlayerWindow form(folder.path());
    if (!message.isEmpty())
        QVERIFY(!windowVisibleAtReport);
    QFile::remove(QCoreApplication::applicationDirPath() + "/skin.bmp");
    QCOMPARE(boxes.Texts(), message.isEmpty() ? QStringList{} : QStringList{message});
    for (const ErrorBoxWatcher::Box& box : boxes.Boxes()) {
        QCOMPARE(box.title, QStringLiteral("Ｑ丸"));
        QCOMPARE(box.owner, QString()); // no window shows yet
    }
    // A failed skin ends the creation before the device is opened, after the tray icon came.
    const QSystemTrayIcon* icon = form->findChild<QSystemTrayIcon*>();
    QVERIFY(icon);
    QVERIFY(icon->isVisible());
    QCOMPARE(form->MediaPlayer1->DeviceID() != 0, message.isEmpty());
    QCOMPARE(form->PlayFlag, 0);
    QVERIFY(form->Image_skin->Picture()->Empty());

    // Start-up goes on: the window shows, plain form colour with the yellow captions.
    form->Show();
    QVERIFY(QTest::qWaitForWindowExposed(Form1));
    const QImage shot = form->grab().toImage();
    QCOMPARE(QColor(shot.pixel(2, 2)), ToQColor(clBtnFace));
    QVERIFY(CountYellow(shot, PlayerButtons::kPlay) > 15);
}

void TestPlayerWindow::statusLineReachesAccessibility() {
    PlayerWindow form(folder_.path());
    form->Show();
    QVERIFY(QTest::qWaitForWindowExposed(Form1));
    TLabel* line = form->Label_Window;
    QCOMPARE(line->geometry(), QRect(8, 8, 217, 21));
    QCOMPARE(line->Alignment(), taCenter);
    QVERIFY(line->Transparent());
    QCOMPARE(line->Font()->Height(), -21);
    QCOMPARE(line->Font()->Style(), TFontStyles(fsBold | fsItalic));
    QCOMPARE(line->Font()->Color(), clYellow);
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(line);
    QVERIFY(accessible);
    QCOMPARE(accessible->text(QAccessible::Name), QStringLiteral("Track 0  Time 00:00"));
    // The first tick rewrites it from the device: stopped at track 1, its length 0:5.
    QTRY_COMPARE(line->Caption(), QStringLiteral("Track 1  Time 0:5"));
    QCOMPARE(accessible->text(QAccessible::Name), QStringLiteral("Track 1  Time 0:5"));
    // The caption is drawn: yellow pixels in the status line.
    QVERIFY(CountYellow(form->grab().toImage(), line->geometry()) > 60);
}

void TestPlayerWindow::programIconIs32x32In16Colours() {
    const QImage icon(QStringLiteral(":/MAINICON"));
    QCOMPARE(icon.size(), QSize(32, 32));
    QSet<QRgb> colours;
    bool transparent = false;
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            const QRgb pixel = icon.pixel(x, y);
            // A one-bit mask: each pixel fully transparent or fully opaque.
            QVERIFY(qAlpha(pixel) == 0 || qAlpha(pixel) == 255);
            if (qAlpha(pixel) == 0)
                transparent = true;
            else
                colours.insert(pixel);
        }
    }
    QVERIFY(transparent);
    QVERIFY2(colours.size() <= 16, qPrintable(QString::number(colours.size())));
    PlayerWindow form(folder_.path());
    QVERIFY(!form->windowIcon().isNull());
    QCOMPARE(form->windowIcon().pixmap(32, 32).toImage().convertToFormat(QImage::Format_ARGB32),
             icon.convertToFormat(QImage::Format_ARGB32));
}

void TestPlayerWindow::everyTextHasItsGlyphs() {
    PlayerWindow form(folder_.path());
    QList<QPair<QString, QFont>> texts;
    texts << qMakePair(form->windowTitle(), form->font());
    texts << qMakePair(form->Label_Window->Caption(), form->Label_Window->font());
    for (TSpeedButton* button : form->findChildren<TSpeedButton*>())
        texts << qMakePair(button->Caption(), button->font());
    for (QAction* action : form->PopupMenu1->Menu()->actions())
        texts << qMakePair(action->text(), form->PopupMenu1->Menu()->font());
    texts << qMakePair(QStringLiteral("No CD"), form->Label_Window->font());
    // The face drawn must hold each glyph itself; a font's family list would also count Qt's
    // fallbacks and pass without any Japanese face installed.
    static const QStringList gothicFaces = {"ＭＳ Ｐゴシック", "MS PGothic", "IPAPGothic",
                                            "IPAGothic", "Noto Sans CJK JP"};
    for (const auto& [text, font] : texts) {
        const QRawFont face = QRawFont::fromFont(font);
        QVERIFY2(face.isValid(), qPrintable(text));
        if (font.families().contains(QStringLiteral("IPAPGothic")))
            QVERIFY2(gothicFaces.contains(face.familyName()),
                     qPrintable(text + QStringLiteral(": ") + face.familyName()));
        for (const char32_t ch : text.toUcs4()) {
            const QString which = QStringLiteral("%1: U+%2 in %3")
                                      .arg(text)
                                      .arg(uint(ch), 4, 16, QLatin1Char('0'))
                                      .arg(face.familyName());
            QVERIFY2(face.supportsCharacter(ch), qPrintable(which));
        }
    }
}

QMARU_TEST_MAIN(TestPlayerWindow)
#include "tst_playerwindow.moc"
