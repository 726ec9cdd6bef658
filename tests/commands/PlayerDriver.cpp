#include "PlayerDriver.h"

#include "DriveControl.h"
#include "forms/Unit1.h"
#include "framework/TLabel.h"
#include "framework/TMediaPlayer.h"
#include "framework/TMenuItem.h"
#include "framework/TSpeedButton.h"
#include "mci/TimeFormat.h"

#include <QDateTime>
#include <QFile>
#include <QTest>

namespace playerdriver {
namespace {

struct DriveInUse {
    DriveControl control;
    QString disc;
};

DriveInUse* Drive() {
    static DriveInUse* drive = OnDrive() ? new DriveInUse : nullptr; // lives as the process does
    return drive;
}

} // namespace

bool OnDrive() {
    return qEnvironmentVariable("QMARU_TEST_MEDIUM") == QLatin1String("drive");
}

DriveControl* TheDrive() {
    DriveInUse* drive = Drive();
    return drive ? &drive->control : nullptr;
}

void PutIn(const QString& cuePath) {
    DriveInUse* drive = Drive();
    if (!drive) {
        qputenv("QMARU_CDROM", cuePath.toUtf8());
        return;
    }
    if (drive->disc != cuePath) {
        drive->control.insert(cuePath);
        drive->disc = cuePath;
    }
    drive->control.closeTray();
    qputenv("QMARU_CDROM", drive->control.node().toUtf8());
}

void Click(TSpeedButton* button) {
    QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, button->rect().center());
}

void Choose(TMenuItem* item) {
    item->Click();
}

void LoadDisc(const QString& cuePath) {
    PutIn(cuePath);
    Form1->MediaPlayer1->Open();
}

bool CloseDoor(const QString& cuePath) {
    if (DriveInUse* drive = Drive()) {
        if (drive->disc != cuePath) {
            drive->control.insert(cuePath);
            drive->disc = cuePath;
        }
        drive->control.closeTray();
        return drive->control.isActive();
    }
    QFile file(cuePath);
    if (!file.open(QIODevice::ReadWrite))
        return false;
    const QDateTime modified = file.fileTime(QFileDevice::FileModificationTime);
    return file.setFileTime(modified.addSecs(7), QFileDevice::FileModificationTime);
}

bool OpenAtTheDrive() {
    DriveInUse* drive = Drive();
    if (!drive)
        return false;
    drive->control.openTray();
    return true;
}

bool CloseAtTheDrive(const QString& cuePath) {
    DriveInUse* drive = Drive();
    if (!drive)
        return false;
    if (drive->disc != cuePath) {
        if (cuePath.isEmpty())
            drive->control.remove();
        else
            drive->control.insert(cuePath);
        drive->disc = cuePath;
    }
    drive->control.closeTray();
    return true;
}

QString StatusLine() {
    return Form1->Label_Window->Caption();
}

QString Line(unsigned track, unsigned minutes, unsigned seconds) {
    return QStringLiteral("Track %1  Time %2:%3").arg(track).arg(minutes).arg(seconds);
}

Where Position() {
    const std::uint32_t p = Form1->MediaPlayer1->Position();
    return {mci::TmsfTrack(p), mci::TmsfMinute(p), mci::TmsfSecond(p)};
}

std::uint32_t At(unsigned track, unsigned minutes, unsigned seconds) {
    return mci::MakeTmsf(track, minutes, seconds, 0);
}

} // namespace playerdriver
