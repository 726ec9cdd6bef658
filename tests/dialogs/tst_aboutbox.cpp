// The version dialog and the Ver. command, in the program's own forms under the rig: what the
// dialog shows, every way to close it, a second request while it is open, the dialog over the
// track selection dialog, and the player going on underneath.

#include "DialogSteps.h"
#include "DiscImage.h"
#include "ErrorBoxWatcher.h"
#include "MenuCatcher.h"
#include "PlayerStartUp.h"
#include "Settle.h"
#include "TestMain.h"
#include "TickCounter.h"
#include "ToneProbe.h"
#include "TrayIconWindow.h"
#include "WhenShown.h"
#include "X11Query.h"
#include "Xdotool.h"
#include "forms/Unit1.h"
#include "forms/Unit2.h"
#include "forms/Unit3.h"
#include "framework/TApplication.h"
#include "framework/TButton.h"
#include "framework/TImage.h"
#include "framework/TLabel.h"
#include "framework/TMediaPlayer.h"
#include "framework/TMenuItem.h"
#include "framework/TPanel.h"
#include "framework/TPopupMenu.h"
#include "framework/TSpeedButton.h"
#include "framework/TTimer.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QRawFont>
#include <QSystemTrayIcon>
#include <QTemporaryDir>
#include <QWindow>
#include <memory>

namespace {

// Compared verbatim with the error box's text in secondRequestWhileOpen, so the half-width
// katakana and the closing full stop count.
const QString CannotShowModal =
    QStringLiteral("表示されているｳｨﾝﾄﾞｳをﾓｰﾀﾞﾙにすることはできません.");

// Ends the dialog however it stands, so that a failed check does not leave it modal.
void Rescue() {
    AboutBox->SetModalResult(mrCancel);
}

// RGB32 has no alpha to differ, so pixels can be compared directly with a palette colour's rgb()
// and whole images with each other.
QImage Grab(QWidget* widget) {
    return widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// Whether `image` has a pixel other than `background` inside `area`.
bool InkIn(const QImage& image, const QRect& area, QRgb background) {
    // Clipping keeps pixel() inside the image. An area wholly outside gives an empty rectangle,
    // the loops do not run and the answer is false.
    const QRect clipped = area & image.rect();
    for (int y = clipped.top(); y <= clipped.bottom(); ++y)
        for (int x = clipped.left(); x <= clipped.right(); ++x)
            if (image.pixel(x, y) != background)
                return true;
    return false;
}

} // namespace

// All tests work on the program's own global forms, so each must leave the dialogs closed for the
// next. Qt Test runs the slots in the order declared, and that order matters:
// dialogAsTheUserSeesIt checks the centred first placing and has to come before
// laterShowingKeepsThePlace, which drags the dialog elsewhere.
class TestAboutBox : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void dialogAsTheUserSeesIt();
    void labelsInTheMinchoFont_data();
    void labelsInTheMinchoFont();
    void everyWayToClose_data();
    void everyWayToClose();
    void laterShowingKeepsThePlace();
    void secondRequestWhileOpen_data();
    void secondRequestWhileOpen();
    void overTheTrackDialogAndBack();
    void playerGoesOnUnderneath();

private:
    // Blocks until the dialog has closed, so a body may capture the caller's locals by reference.
    // rescued_ is reset at the start of each call and says afterwards whether the body failed to
    // close the dialog.
    int ShowModalAndRun(const std::function<void()>& body) {
        return WhenShown::ShowModalAndRun(AboutBox, body, Rescue, &rescued_);
    }

    // The folder and the disc are members because the player is started on their paths once and
    // goes on using them through every test.
    QTemporaryDir folder_;
    testsupport::DiscImage disc_{testsupport::DiscImage::Layout{{"0:30", "0:30"}, 0, 0, 10, {}}};
    bool rescued_ = false;
};

void TestAboutBox::initTestCase() {
    QVERIFY2(disc_.isValid(), qPrintable(disc_.error()));
    StartPlayerOn(folder_.path(), disc_.cuePath());
    // A failed check inside StartPlayerOn returns only from there, so the failure has to be asked
    // for before going on.
    if (QTest::currentTestFailed())
        return;
    if (xdotool::OnX11())
        QTRY_VERIFY(Form1->windowHandle()->frameMargins().top() > 0);
    QVERIFY(!AboutBox->isVisible());
}

// Runs before every test and every data row. It stops whatever an earlier test left playing, and
// an enabled Form1 shows that no modal dialog is still holding it.
void TestAboutBox::init() {
    QVERIFY(!AboutBox->isVisible());
    QVERIFY(!Form_TrackSelect->isVisible());
    QTest::mouseClick(Form1->SpeedButton_Stop, Qt::LeftButton);
    QCOMPARE(Form1->PlayFlag, 0);
    QVERIFY(Form1->isEnabled());
}

// Every check stands inside the dialog's loop, before the click that ends it. One that fails
// returns from the lambda with the dialog still open; the rescue then closes it, and rescued_ is
// reported after the loop.
void TestAboutBox::dialogAsTheUserSeesIt() {
    TAboutBox* dialog = AboutBox;
    TPanel* panel = dialog->Panel1;
    const int result = ShowModalAndRun([&] {
        dialogsteps::CheckFixedSize(dialog, QStringLiteral("ﾊﾞｰｼﾞｮﾝ情報"), QSize(242, 119));
        if (QTest::currentTestFailed())
            return;
        QVERIFY(!Form1->isEnabled());

        // The panel: a sunken outer ring, a raised inner one, then the form's colour.
        QCOMPARE(panel->parentWidget(), static_cast<QWidget*>(dialog));
        QCOMPARE(panel->geometry(), QRect(8, 8, 225, 73));
        QCOMPARE(panel->focusPolicy(), Qt::NoFocus);
        const QImage shot = Grab(panel);
        const QRgb light = panel->palette().color(QPalette::Light).rgb();
        const QRgb dark = panel->palette().color(QPalette::Dark).rgb();
        const QRgb face = dialog->palette().color(QPalette::Window).rgb();
        // If two of these colours were equal, the ring samples below could not tell a bevel from a
        // flat panel.
        QVERIFY(light != dark && light != face && dark != face);
        const int w = shot.width();
        const int h = shot.height();
        // Samples lie at the middle of each side, away from the corners where light and dark meet.
        // For the 225 by 73 panel the outer ring is read at (112, 0), (0, 36), (112, 72) and (224,
        // 36), then one and two pixels further in.
        const struct {
            int x, y;
            QRgb colour;
        } rings[] = {{w / 2, 0, dark},      {0, h / 2, dark},     {w / 2, h - 1, light},
                     {w - 1, h / 2, light}, {w / 2, 1, light},    {1, h / 2, light},
                     {w / 2, h - 2, dark},  {w - 2, h / 2, dark}, {w / 2, 2, face},
                     {2, h / 2, face},      {w / 2, h - 3, face}, {w - 3, h / 2, face}};
        for (const auto& ring : rings)
            QVERIFY2(shot.pixel(ring.x, ring.y) == ring.colour,
                     qPrintable(QStringLiteral("%1,%2").arg(ring.x).arg(ring.y)));

        // The program icon at its own 32 × 32 in the box's top-left corner.
        TImage* icon = dialog->ProgramIcon;
        QCOMPARE(icon->parentWidget(), static_cast<QWidget*>(panel));
        QCOMPARE(icon->geometry(), QRect(8, 8, 33, 33));
        // The icon is painted over the panel's colour so that its transparent parts come out as
        // they do in the grabbed panel.
        QImage expected(32, 32, QImage::Format_RGB32);
        expected.fill(face);
        {
            // The inner scope ends the painter before the image is compared.
            QPainter painter(&expected);
            painter.drawPixmap(0, 0, Application->Icon().pixmap(32, 32));
        }
        const QImage drawn = shot.copy(8, 8, 32, 32);
        QCOMPARE(drawn, expected);
        // An empty icon would make both images plain background and the comparison above would
        // pass, so a minimum of drawn pixels is required.
        int iconPixels = 0;
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x)
                iconPixels += expected.pixel(x, y) != face;
        QVERIFY2(iconPixels > 100, "the program icon draws next to nothing");
        // The control is 33 pixels square but the icon only 32, so column 8 + 32 = 40 and row 40
        // must stay bare. Ink there would mean that the icon had been stretched to the control.
        QVERIFY(!InkIn(shot, QRect(8 + 32, 8, 1, 33), face));
        QVERIFY(!InkIn(shot, QRect(8, 8 + 32, 33, 1), face));

        // The four texts where they belong, none hiding another, all inside the bevels.
        const struct {
            TLabel* label;
            QPoint at;
            QString text;
        } labels[] = {
            {dialog->ProductName, {48, 24}, QStringLiteral("Ｑ丸")},
            {dialog->Version, {96, 24}, QStringLiteral("Version 1.0")},
            {dialog->Comments, {48, 8}, QStringLiteral("タスク常駐型ＣＤプレイヤー")},
            {dialog->Copyright, {8, 48}, dialog->Copyright->Caption()},
        };
        // Takes off the two one-pixel rings, leaving (2, 2) to (222, 70) of the 225 by 73 panel.
        const QRect inside = panel->rect().adjusted(2, 2, -2, -2);
        for (const auto& shown : labels) {
            const QString name = shown.label->objectName();
            QCOMPARE(shown.label->parentWidget(), static_cast<QWidget*>(panel));
            QCOMPARE(shown.label->pos(), shown.at);
            QCOMPARE(shown.label->Caption(), shown.text);
            QVERIFY2(!shown.text.isEmpty(), qPrintable(name));
            QVERIFY2(inside.contains(shown.label->geometry()), qPrintable(name));
            QVERIFY2(InkIn(shot, shown.label->geometry(), face), qPrintable(name));
            for (const auto& other : labels)
                if (other.label != shown.label)
                    QVERIFY2(
                        !shown.label->geometry().intersects(other.label->geometry()),
                        qPrintable(name + QStringLiteral(" covers ") + other.label->objectName()));
            QVERIFY2(!shown.label->geometry().intersects(icon->geometry()), qPrintable(name));
        }
        // The description wraps within its 163 pixels and shows whole.
        TLabel* comments = dialog->Comments;
        QVERIFY(comments->WordWrap());
        QCOMPARE(comments->width(), 163);
        // The 1000-pixel height gives the text room to wrap freely, so the result is the height it
        // really needs. A single word too long to wrap would show as a width above 163.
        const QRect needed =
            QFontMetrics(comments->font())
                .boundingRect(QRect(0, 0, 163, 1000), Qt::TextWordWrap, comments->Caption());
        QVERIFY(needed.width() <= 163);
        QVERIFY(needed.height() <= comments->height());
        // The notice is one line.
        TLabel* notice = dialog->Copyright;
        QVERIFY(!notice->WordWrap());
        // A label lower than two line spacings has no room for a second line.
        QVERIFY(notice->height() < 2 * QFontMetrics(notice->font()).lineSpacing());
        QVERIFY(!notice->Caption().contains(u'\n'));

        // The button, with the focus from the start.
        TButton* ok = dialog->OKButton;
        QCOMPARE(ok->parentWidget(), static_cast<QWidget*>(dialog));
        QCOMPARE(ok->geometry(), QRect(80, 88, 75, 25));
        QCOMPARE(ok->Caption(), QStringLiteral("OK"));
        QVERIFY(ok->Default());
        QCOMPARE(ok->ModalResult(), mrOk);
        // Focus arrives only once the window is activated, hence the retry.
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(ok));

        dialogsteps::CheckCentredOnX(dialog);
        if (QTest::currentTestFailed())
            return;
        QTest::mouseClick(ok, Qt::LeftButton);
    });
    QVERIFY(!rescued_);
    QCOMPARE(result, mrOk);
    QVERIFY(!dialog->isVisible());
    QVERIFY(Form1->isEnabled());
}

void TestAboutBox::labelsInTheMinchoFont_data() {
    QTest::addColumn<QString>("label");
    // These are object names, which findChild looks up in the test; a name that matches no label
    // fails there.
    for (const char* name : {"ProductName", "Version", "Comments", "Copyright"})
        QTest::newRow(name) << QString::fromLatin1(name);
}

// Reads the fonts from the form without showing it.
void TestAboutBox::labelsInTheMinchoFont() {
    QFETCH(QString, label);
    auto* shown = AboutBox->findChild<TLabel*>(label);
    QVERIFY(shown);
    const QFont font = shown->font();
    // The stored family first, then the Japanese fonts that stand in for it.
    QVERIFY(font.families().size() > 1);
    QCOMPARE(font.families().first(), QStringLiteral("ＭＳ Ｐ明朝"));
    QVERIFY(font.families().contains(QStringLiteral("IPAPMincho")));
    // QFont holds what was asked for, while QFontInfo tells which font was actually matched on
    // this machine.
    const QFontInfo info(font);
    QVERIFY2(info.family().contains(QStringLiteral("Mincho")), qPrintable(info.family()));
    QVERIFY(info.bold());
    QCOMPARE(info.pixelSize(), 13);
    QCOMPARE(shown->palette().color(QPalette::WindowText), QColor(Qt::black));
    // Every character from the Mincho face itself, none from a fallback or missing.
    const QFontMetrics metrics(font);
    const QRawFont face = QRawFont::fromFont(font);
    QVERIFY(face.isValid());
    QVERIFY2(face.familyName().contains(QStringLiteral("Mincho")), qPrintable(face.familyName()));
    const QString text = shown->Caption();
    // toUcs4 joins surrogate pairs, so a character beyond U+FFFF is looked up as one and not as
    // two halves.
    for (const char32_t c : text.toUcs4()) {
        // Four hexadecimal digits padded with zeros, so that 0x41 is named U+0041 in a failure.
        const QString which = QStringLiteral("U+%1").arg(uint(c), 4, 16, QLatin1Char('0'));
        QVERIFY2(metrics.inFontUcs4(c), qPrintable(which));
        QVERIFY2(face.supportsCharacter(c), qPrintable(which));
    }
}

void TestAboutBox::everyWayToClose_data() {
    dialogsteps::AddCloseRows(QStringLiteral("OK"), mrOk);
}

void TestAboutBox::everyWayToClose() {
    QFETCH(dialogsteps::CloseWay, way);
    QFETCH(int, result);
    // Skips before the dialog is shown, since a skip inside the body would leave it open until the
    // rescue.
    if (dialogsteps::ThroughWindowManager(way) && !xdotool::OnX11())
        QSKIP("needs the rig's X server and window manager");
    TAboutBox* dialog = AboutBox;
    ErrorBoxWatcher boxes;
    const int closed = ShowModalAndRun([&] {
        // The keys go to the button that has the focus from the start.
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(dialog->OKButton));
        // For the window manager's rows this returns while the dialog is still open, so nothing
        // may follow it in the body; the outcome is checked after the loop.
        dialogsteps::CloseBy(dialog, dialog->OKButton, way);
    });
    dialogsteps::CheckClosed(dialog, rescued_, closed, result, boxes.Count());
}

// Has two showings: the first moves the dialog by its title bar and closes it, the second checks
// that the place was kept.
void TestAboutBox::laterShowingKeepsThePlace() {
    if (!xdotool::OnX11())
        QSKIP("needs the rig's X server and window manager");
    TAboutBox* dialog = AboutBox;
    const QPoint moved(141, 203);
    ShowModalAndRun([&] {
        QTRY_VERIFY(dialog->windowHandle()->frameMargins().top() > 0);
        // Had the dialog opened at the target already, the drag and the second showing would prove
        // nothing.
        QVERIFY(dialog->frameGeometry().topLeft() != moved);
        QVERIFY(xdotool::DragTitleBar(dialog, moved));
        QTRY_COMPARE(dialog->frameGeometry().topLeft(), moved);
        QTest::mouseClick(dialog->OKButton, Qt::LeftButton);
    });
    QVERIFY(!rescued_);
    QVERIFY(!dialog->isVisible());
    // Shown again by the Ver. button: where the user left it, not centred again.
    bool ran = false;
    // Set up by hand because the Ver. button, not the test, shows the dialog. It must exist before
    // the click, as it waits for the dialog's Show event.
    WhenShown inside(
        dialog,
        [&] {
            ran = true;
            QTRY_VERIFY(dialog->windowHandle()->frameMargins().top() > 0);
            // The window manager places a window before it maps and frames it; the program's
            // own placing is done once what the showing queued has run.
            QVERIFY(settle::QueuedWork());
            // Compared once, without a retry, since a retry would also accept a dialog that first
            // appeared elsewhere and moved here later.
            QCOMPARE(dialog->frameGeometry().topLeft(), moved);
            QTest::mouseClick(dialog->OKButton, Qt::LeftButton);
        },
        Rescue);
    // The click returns only after the dialog it opened has been closed again by the body.
    QTest::mouseClick(Form1->SpeedButton_About, Qt::LeftButton);
    // Without this, a button that opened nothing would pass, because none of the checks in the
    // body would have run.
    QVERIFY(ran);
    QVERIFY(!dialog->isVisible());
}

void TestAboutBox::secondRequestWhileOpen_data() {
    QTest::addColumn<bool>("throughTray");
    QTest::newRow("the Ver. command") << false;
    QTest::newRow("Ver. picked in the tray menu") << true;
}

// Asks for the dialog again from inside its own loop, either by the menu command directly or
// through the tray, and expects one error box and an untouched dialog. What is seen inside the
// loops is kept in flags and checked after they have ended.
void TestAboutBox::secondRequestWhileOpen() {
    QFETCH(bool, throughTray);
    auto* trayIcon = Form1->findChild<QSystemTrayIcon*>();
    if (throughTray &&
        (!xdotool::OnX11() || !trayIcon || !QSystemTrayIcon::isSystemTrayAvailable()))
        QSKIP("needs the rig's tray host");
    TAboutBox* dialog = AboutBox;
    // Answered as the user would: once the box has the focus, with Enter.
    ErrorBoxWatcher boxes(false);
    bool dialogOnScreenWithTheBox = false;
    boxes.OnShown([&](QMessageBox* box) {
        dialogOnScreenWithTheBox = dialog->isVisible() && dialog->Modal();
        QTRY_VERIFY(box->isActiveWindow() && QApplication::focusWidget());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        // If Enter left the box up, its OK button is clicked, so that the box does not hold up the
        // dialog's loop beneath it.
        if (box->isVisible())
            box->button(QMessageBox::Ok)->click();
    });
    // Declared outside the body so that the catcher lives on after the body has returned. It stays
    // null when the command is called directly.
    std::unique_ptr<MenuCatcher> menu;
    bool usableAfter = false;
    const int result = ShowModalAndRun([&] {
        if (throughTray) {
            // The tray answers while the dialog is open.
            QWidget* iconWindow = TrayIconWindow();
            QVERIFY(iconWindow);
            QVERIFY(iconWindow->isEnabled());
            QTRY_VERIFY(trayIcon->geometry().width() > 0);
            menu = std::make_unique<MenuCatcher>(Form1->PopupMenu1->Menu());
            menu->SetChoice(QStringLiteral("Ver."));
            QVERIFY(xdotool::Run(xdotool::ClickAt(trayIcon->geometry().center(), 3)));
            // The click comes from another process, so its effect has to be waited for. The count
            // alone would be met while the box is still up; the checks that follow need it gone.
            QTRY_VERIFY_WITH_TIMEOUT(boxes.Count() >= 1 && !ErrorBoxWatcher::Visible(), 10000);
            QCOMPARE(menu->Opened(), 1);
            QVERIFY(!menu->ChoiceMissing());
        } else {
            // No wait follows: the count is checked as soon as the call returns, so the box has to
            // have been shown by then.
            Form1->Menu_About->Click();
        }
        QCOMPARE(boxes.Count(), 1);
        // The box has gone; the dialog is as it was, and its button still closes it.
        usableAfter =
            dialog->isVisible() && dialog->Modal() && dialog->isEnabled() && !Form1->isEnabled();
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(dialog->OKButton));
        QTest::mouseClick(dialog->OKButton, Qt::LeftButton);
    });
    QVERIFY(!rescued_);
    QCOMPARE(boxes.Texts(), QStringList{CannotShowModal});
    QCOMPARE(boxes.Titles(), QStringList{QStringLiteral("Ｑ丸")});
    QCOMPARE(boxes.Boxes().front().icon, int(QMessageBox::Critical));
    // The box has to be modal over the dialog too, not only over the player window.
    QVERIFY(boxes.Boxes().front().disabledWindows.contains(QStringLiteral("AboutBox")));
    QVERIFY(dialogOnScreenWithTheBox);
    QVERIFY(usableAfter);
    // The refused request must not have changed the result that the button gives.
    QCOMPARE(result, mrOk);
    QVERIFY(!dialog->isVisible());
    QVERIFY(Form1->isEnabled());
}

// Nests two modal loops: the track dialog's body issues the Ver. command, which blocks while the
// version dialog runs its own body, and then goes on in the track dialog. Each stage leaves a flag
// behind, so a stage that was never reached fails at the end.
void TestAboutBox::overTheTrackDialogAndBack() {
    TAboutBox* about = AboutBox;
    TForm_TrackSelect* track = Form_TrackSelect;
    ErrorBoxWatcher boxes;
    bool aboutRan = false;
    bool aboveTrack = false;
    bool backInTrack = false;
    // Stands for no result yet, so it cannot pass for mrOk if the inner dialog never ran.
    int aboutResult = -1;
    WhenShown inTrack(
        track,
        [&] {
            // Lives only within the track dialog's body, and its rescue ends the version dialog
            // alone, leaving the track dialog open for the checks that follow.
            WhenShown inAbout(
                about,
                [&] {
                    aboutRan = true;
                    QVERIFY(about->Modal());
                    QVERIFY(track->Modal());
                    QVERIFY(track->isVisible());
                    QVERIFY(!track->isEnabled());
                    QVERIFY(!Form1->isEnabled());
                    QVERIFY(about->isActiveWindow());
                    if (xdotool::OnX11()) {
                        // Stacked above the track dialog by the window manager.
                        QTRY_VERIFY([&] {
                            // contains() is needed because indexOf gives -1 for a missing window:
                            // without it, an unlisted track dialog would count as lying below. An
                            // unlisted version dialog fails by itself, -1 being below every valid
                            // index.
                            const QList<WId> stack = x11query::ClientStacking();
                            return stack.contains(track->winId()) &&
                                   stack.indexOf(about->winId()) > stack.indexOf(track->winId());
                        }());
                    }
                    // Reached only when every check above has passed, since a failing one returns
                    // from the lambda.
                    aboveTrack = true;
                    QTest::mouseClick(about->OKButton, Qt::LeftButton);
                },
                Rescue);
            // The Ver. command from inside the track dialog's loop.
            Form1->Menu_About->Click();
            aboutResult = about->ModalResult();
            // Taken before the waiting check below, which would return early on a failure and lose
            // it.
            backInTrack = !about->isVisible() && track->isVisible() && track->Modal() &&
                          track->isEnabled() && !Form1->isEnabled();
            QTRY_VERIFY(track->isActiveWindow());
            QTest::mouseClick(track->Button_TrackSelect, Qt::LeftButton);
        },
        [&] {
            // The inner dialog is ended before the outer one, because the track dialog's loop
            // cannot return while another is nested in it.
            Rescue();
            track->SetModalResult(mrCancel);
        });
    track->ShowModal();
    QVERIFY(inTrack.Ran());
    QVERIFY(aboutRan);
    QVERIFY(aboveTrack);
    QCOMPARE(aboutResult, mrOk);
    QVERIFY(backInTrack);
    // Opening over another dialog is allowed; only a request for the dialog that is already
    // showing brings up the error box.
    QCOMPARE(boxes.Count(), 0);
    QVERIFY(!track->isVisible());
    QVERIFY(Form1->isEnabled());
    QVERIFY(track->isEnabled());
}

// Starts the disc first and then opens the dialog with the Ver. button, so that the timer, the
// status line and the sound are all observed while Form1 is disabled.
void TestAboutBox::playerGoesOnUnderneath() {
    testsupport::ToneProbe probe;
    QVERIFY2(probe.isReady(), probe.error().c_str());
    Form1->MediaPlayer1->SetPosition(1);
    QTest::mouseClick(Form1->SpeedButton_Play, Qt::LeftButton);
    // Track 1 has to be heard before the dialog opens; otherwise a failure underneath could not be
    // told from a player that never started.
    QVERIFY(probe.waitForTrack(1, 5000));
    TLabel* line = Form1->Label_Window;
    bool ran = false;
    int ticks = 0;
    QStringList captions;
    WhenShown inside(
        AboutBox,
        [&] {
            ran = true;
            QVERIFY(!Form1->isEnabled());
            // Created inside the body so that ticks from before the dialog opened are not counted.
            TickCounter counter(Form1->Timer);
            // The status line keeps moving with the elapsed time, and the disc keeps playing.
            captions << line->Caption();
            QTRY_VERIFY_WITH_TIMEOUT(line->Caption() != captions.first(), 3000);
            captions << line->Caption();
            QVERIFY(probe.waitForTrack(1, 3000));
            // Copied out because the counter goes away with the body, while the check comes after
            // the loop.
            ticks = counter.Ticks();
            QTest::mouseClick(AboutBox->OKButton, Qt::LeftButton);
        },
        Rescue);
    QTest::mouseClick(Form1->SpeedButton_About, Qt::LeftButton);
    QVERIFY(ran);
    QVERIFY(ticks >= 1);
    // Two captions mean that the status line did change; if the wait for it fails, only the first
    // is stored.
    QCOMPARE(captions.size(), 2);
    // Both captions must still name track 1 within its first minute, so a jump to another track is
    // caught as well.
    for (const QString& caption : captions)
        QVERIFY2(caption.startsWith(QStringLiteral("Track 1  Time 0:")), qPrintable(caption));
    QVERIFY(Form1->isEnabled());
    // Closing the dialog must not stop the playing either.
    QVERIFY(Form1->MediaPlayer1->Mode() == mpPlaying);
    QTest::mouseClick(Form1->SpeedButton_Stop, Qt::LeftButton);
}

QMARU_TEST_MAIN(TestAboutBox)
#include "tst_aboutbox.moc"
