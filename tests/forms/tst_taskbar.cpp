#include "DiscImage.h"
#include "ErrorBoxWatcher.h"
#include "PlayerStartUp.h"
#include "SkinFile.h"
#include "TestMain.h"
#include "WhenShown.h"
#include "forms/Unit1.h"
#include "forms/Unit2.h"
#include "forms/Unit3.h"
#include "framework/TButton.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <functional>

namespace {

QString Xprop(const QStringList& arguments) {
    QProcess xprop;
    xprop.start(QStringLiteral("xprop"), arguments);
    if (!xprop.waitForFinished(5000))
        return {};
    return QString::fromUtf8(xprop.readAllStandardOutput());
}

// The windows the window manager manages, as xprop writes their ids.
QStringList Clients() {
    QStringList clients;
    const QString list = Xprop({"-root", "_NET_CLIENT_LIST"});
    for (auto it = QRegularExpression(QStringLiteral("0x[0-9a-f]+")).globalMatch(list);
         it.hasNext();)
        clients << it.next().captured();
    return clients;
}

// Whether the window manager manages `window`: it has read the window's properties then.
bool Managed(const QWidget* window) {
    return Clients().contains(QStringLiteral("0x%1").arg(window->winId(), 0, 16));
}

// The windows of this process that a taskbar lists: managed by the window manager, of the
// normal type, owned by no other window and not asking to be left out.
QStringList TaskbarEntries() {
    QStringList entries;
    for (const QString& id : Clients()) {
        const QString props = Xprop({"-id", id, "_NET_WM_PID", "WM_TRANSIENT_FOR",
                                     "_NET_WM_WINDOW_TYPE", "_NET_WM_STATE", "WM_NAME"});
        if (!props.contains(QStringLiteral("_NET_WM_PID(CARDINAL) = %1")
                                .arg(QCoreApplication::applicationPid())))
            continue;
        if (props.contains(QStringLiteral("WM_TRANSIENT_FOR(WINDOW): window id")) ||
            props.contains(QStringLiteral("SKIP_TASKBAR")) ||
            (props.contains(QStringLiteral("_NET_WM_WINDOW_TYPE(ATOM) =")) &&
             !props.contains(QStringLiteral("_NET_WM_WINDOW_TYPE_NORMAL"))))
            continue;
        const QRegularExpressionMatch name =
            QRegularExpression(QStringLiteral("WM_NAME\\(\\w+\\) = \"([^\"]*)\"")).match(props);
        entries << name.captured(1);
    }
    return entries;
}

// What the taskbar lists while the version dialog that `open` shows is up, once the window
// manager manages the dialog; empty if it never came.
QStringList EntriesWithTheVersionDialog(const std::function<void()>& open) {
    QStringList entries;
    WhenShown inside(
        AboutBox,
        [&] {
            QTRY_VERIFY(Managed(AboutBox));
            entries = TaskbarEntries();
            AboutBox->OKButton->click();
        },
        [] { AboutBox->SetModalResult(mrCancel); });
    open();
    return entries;
}

} // namespace

// The program keeps one taskbar entry while any of its windows is visible.
class TestTaskbar : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void oneEntryAfterStart();
    void dialogOverShownWindowAddsNoEntry();
    void hideRemovesTheEntryAndADialogBringsItBack();

private:
    testsupport::DiscImage disc_{QStringList{"0:03", "0:03"}};
    QTemporaryDir folder_;
};

void TestTaskbar::initTestCase() {
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        QSKIP("needs an X server with a window manager");
    QVERIFY(disc_.isValid());
    qputenv("QMARU_CDROM", disc_.cuePath().toUtf8());
    QVERIFY(WriteSkin(folder_.filePath("skin.bmp")));
    StartPlayer(folder_.path());
    QVERIFY(QTest::qWaitForWindowExposed(Form1));
}

void TestTaskbar::oneEntryAfterStart() {
    QTRY_COMPARE(TaskbarEntries(), QStringList{QStringLiteral("Ｑ丸　Ｖｅｒ．１．０")});
    QVERIFY(!AboutBox->isVisible());
    QVERIFY(!Form_TrackSelect->isVisible());
}

void TestTaskbar::dialogOverShownWindowAddsNoEntry() {
    const QStringList whileOpen =
        EntriesWithTheVersionDialog([] { Form1->SpeedButton_AboutClick(nullptr); });
    QCOMPARE(whileOpen, QStringList{QStringLiteral("Ｑ丸　Ｖｅｒ．１．０")});
}

void TestTaskbar::hideRemovesTheEntryAndADialogBringsItBack() {
    Form1->SpeedButton_HideClick(nullptr);
    QTRY_COMPARE(TaskbarEntries(), QStringList{});

    const QStringList whileOpen =
        EntriesWithTheVersionDialog([] { Form1->Menu_AboutClick(nullptr); });
    QCOMPARE(whileOpen, QStringList{QStringLiteral("ﾊﾞｰｼﾞｮﾝ情報")});
    QTRY_COMPARE(TaskbarEntries(), QStringList{});

    Form1->Perform(WM_TRAYICON, TRAYICON_ID, WM_LBUTTONDOWN);
    QTRY_COMPARE(TaskbarEntries(), QStringList{QStringLiteral("Ｑ丸　Ｖｅｒ．１．０")});
}

QMARU_TEST_MAIN(TestTaskbar)
#include "tst_taskbar.moc"
