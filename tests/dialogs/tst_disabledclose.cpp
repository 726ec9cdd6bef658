// The player window while a modal window is up over it: the track selection dialog, the version
// dialog or an error box. It is disabled then, and its frame's close box and Alt+F4, which the
// window manager still offers, must not close it (and with it the device).

#include "DialogSteps.h"
#include "DiscImage.h"
#include "ErrorBoxWatcher.h"
#include "PlayerStartUp.h"
#include "Settle.h"
#include "TestMain.h"
#include "WhenShown.h"
#include "Xdotool.h"
#include "forms/Unit1.h"
#include "forms/Unit2.h"
#include "forms/Unit3.h"
#include "framework/Exception.h"
#include "framework/TApplication.h"
#include "framework/TMediaPlayer.h"
#include "framework/TSpeedButton.h"

#include <QMessageBox>
#include <QPointer>
#include <QTemporaryDir>
#include <QWindow>
#include <memory>

namespace {

// Counts the close requests the window manager sends a window.
class CloseRequests : public QObject {
public:
    explicit CloseRequests(QWidget* window)
        : window_(window) {
        window->installEventFilter(this);
    }
    ~CloseRequests() override {
        if (window_)
            window_->removeEventFilter(this);
    }
    int Count() const { return count_; }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Close && event->spontaneous())
            ++count_;
        return false;
    }

private:
    QPointer<QWidget> window_;
    int count_ = 0;
};

} // namespace

class TestDisabledClose : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void disabledWindowStaysOpen_data();
    void disabledWindowStaysOpen();

private:
    testsupport::DiscImage disc_{QStringList{"0:30", "0:30", "0:30"}};
    QTemporaryDir folder_;
};

void TestDisabledClose::initTestCase() {
    if (!xdotool::OnX11())
        QSKIP("needs the rig's X server and window manager");
    QVERIFY2(disc_.isValid(), qPrintable(disc_.error()));
    StartPlayerOn(folder_.path(), disc_.cuePath());
    QTRY_VERIFY(Form1->windowHandle()->frameMargins().top() > 0);
}

void TestDisabledClose::disabledWindowStaysOpen_data() {
    QTest::addColumn<QString>("over");
    QTest::addColumn<bool>("altF4");
    for (const char* over : {"track dialog", "version dialog", "error box"}) {
        QTest::addRow("%s, close box", over) << QString::fromLatin1(over) << false;
        QTest::addRow("%s, Alt+F4", over) << QString::fromLatin1(over) << true;
    }
}

void TestDisabledClose::disabledWindowStaysOpen() {
    QFETCH(QString, over);
    QFETCH(bool, altF4);
    QWidget* modal = over == QLatin1String("track dialog")     ? Form_TrackSelect
                     : over == QLatin1String("version dialog") ? static_cast<QWidget*>(AboutBox)
                                                               : nullptr;
    bool ran = false;
    bool modalOpenAfter = false;
    bool formVisibleAfter = false;
    bool deviceOpenAfter = false;
    int boxesAfter = -1;
    ErrorBoxWatcher boxes(false);
    CloseRequests requests(Form1);
    // Runs inside the modal window's loop: asks the window manager to close the player window.
    const auto attempt = [&](QWidget* window) {
        ran = true;
        QVERIFY(!Form1->isEnabled());
        QTRY_VERIFY(window->isActiveWindow());
        if (altF4) {
            // Alt+F4 goes to the window that has the focus: give it to the player window, and
            // wait until the window manager has.
            QVERIFY(xdotool::RunBlocking(
                {"windowactivate", "--sync", QString::number(Form1->windowHandle()->winId())}));
            QVERIFY(xdotool::RunBlocking({"key", "--clearmodifiers", "alt+F4"}));
        } else {
            // The close box ends the player's title bar; a modal window over it is dragged
            // aside first, as the user would.
            const QRect frame = Form1->frameGeometry();
            const int title = Form1->windowHandle()->frameMargins().top();
            const QRect closeBox(frame.right() - title, frame.top(), title + 1, title);
            if (window->frameGeometry().intersects(closeBox)) {
                QVERIFY(xdotool::DragTitleBar(
                    window, QPoint(window->frameGeometry().left(), frame.bottom() + 20)));
                QTRY_VERIFY(!window->frameGeometry().intersects(closeBox));
            }
            QVERIFY(xdotool::ClickCloseBox(Form1));
        }
        // The window manager's request comes back through this loop, and what it set off
        // has run once what it queued has.
        QTRY_COMPARE_WITH_TIMEOUT(requests.Count(), 1, 10000);
        QVERIFY(settle::QueuedWork());
        modalOpenAfter = window->isVisible();
        formVisibleAfter = Form1->isVisible();
        deviceOpenAfter = Form1->MediaPlayer1->DeviceID() != 0;
        boxesAfter = boxes.Count();
    };

    if (modal) {
        WhenShown inside(
            modal,
            [&] {
                attempt(modal);
                if (modal == AboutBox)
                    AboutBox->SetModalResult(mrOk);
                else
                    Form_TrackSelect->Close();
            },
            [modal] {
                if (modal == AboutBox)
                    AboutBox->SetModalResult(mrCancel);
                else
                    Form_TrackSelect->Close();
            });
        QTest::mouseClick(modal == AboutBox ? Form1->SpeedButton_About : Form1->SpeedButton_Track,
                          Qt::LeftButton);
        QVERIFY(inside.Ran());
    } else {
        boxes.OnShown([&](QMessageBox* box) {
            attempt(box);
            if (box)
                box->accept();
        });
        Application->ShowException(Exception(QStringLiteral("over the player")));
        QVERIFY(ran);
    }
    QVERIFY(ran);
    QVERIFY2(modalOpenAfter, "the modal window closed with the player window");
    QVERIFY(formVisibleAfter);
    QVERIFY(deviceOpenAfter);
    QCOMPARE(boxesAfter, modal ? 0 : 1);
    // Nothing of it is left for later: the player goes on as before, once the jobs that waited
    // for the modal window to end have run.
    const auto later = std::make_shared<bool>(false);
    Application->PostOutsideModal([later] { *later = true; });
    QTRY_VERIFY(*later);
    QVERIFY(Form1->isVisible());
    QVERIFY(Form1->isEnabled());
    QVERIFY(!Application->Terminated());
    QVERIFY(Form1->MediaPlayer1->DeviceID() != 0);
    QCOMPARE(boxes.Count(), modal ? 0 : 1);
    if (Form1->MediaPlayer1->Mode() == mpPlaying)
        Form1->MediaPlayer1->Stop();
}

QMARU_TEST_MAIN(TestDisabledClose)
#include "tst_disabledclose.moc"
