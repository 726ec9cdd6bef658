#include "PlayerStartUp.h"

#include "ErrorBoxWatcher.h"
#include "SkinFile.h"
#include "forms/Unit1.h"
#include "forms/Unit2.h"
#include "forms/Unit3.h"
#include "framework/TApplication.h"
#include "framework/TMediaPlayer.h"

#include <QDir>
#include <QTest>

void StartPlayer(const QString& folder) {
    const QString previous = QDir::currentPath();
    QDir::setCurrent(folder);
    Application->CreateForm(Form1);
    Application->CreateForm(AboutBox);
    Application->CreateForm(Form_TrackSelect);
    QDir::setCurrent(previous);
    Application->MainForm()->Show();
}

void StartPlayerOn(const QString& folder, const QString& disc) {
    QVERIFY(WriteSkin(folder + QStringLiteral("/skin.bmp")));
    qputenv("QMARU_CDROM", disc.toUtf8());
    ErrorBoxWatcher boxes;
    StartPlayer(folder);
    QCOMPARE(boxes.Texts(), QStringList());
    QVERIFY(QTest::qWaitForWindowExposed(Form1));
    QVERIFY(Form1->MediaPlayer1->DeviceID() != 0);
}
