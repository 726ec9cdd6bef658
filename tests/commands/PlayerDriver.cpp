/*
 * Acts on the player through the global Form1 and on its discs through testmedium, then reads the
 * results back from the form's label and device. PutIn() only sets the environment variable;
 * LoadDisc() follows it with Open() on the player. Where the two media differ, OnDrive() picks
 * between the simulated drive and the image file itself.
 */
#include "PlayerDriver.h"

#include "DriveControl.h"
#include "TestMedium.h"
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

bool OnDrive() {
    return testmedium::OnDrive();
}

DriveControl* TheDrive() {
    return testmedium::Drive();
}

void PutIn(const QString& cuePath) {
    qputenv("QMARU_CDROM", testmedium::Insert(cuePath).toUtf8());
}

void Choose(TMenuItem* item) {
    item->Click();
}

void LoadDisc(const QString& cuePath) {
    PutIn(cuePath);
    Form1->MediaPlayer1->Open();
}

bool CloseDoor(const QString& cuePath) {
    if (OnDrive()) {
        testmedium::Insert(cuePath);
        return true;
    }
    QFile file(cuePath);
    if (!file.open(QIODevice::ReadWrite))
        return false;
    // Steps seven seconds on from the file's own time rather than to the present, so calls in
    // quick succession still change it each time.
    const QDateTime modified = file.fileTime(QFileDevice::FileModificationTime);
    return file.setFileTime(modified.addSecs(7), QFileDevice::FileModificationTime);
}

bool OpenAtTheDrive() {
    DriveControl* drive = TheDrive();
    if (!drive)
        return false;
    drive->openTray();
    return true;
}

bool CloseAtTheDrive(const QString& cuePath) {
    if (!OnDrive())
        return false;
    if (cuePath.isEmpty())
        testmedium::TakeOut();
    else
        testmedium::Insert(cuePath);
    return true;
}

QString StatusLine() {
    return Form1->Label_Window->Caption();
}

QString Line(unsigned track, unsigned minutes, unsigned seconds) {
    // The numbers are not padded: Line(2, 1, 5) ends in "Time 1:5".
    return QStringLiteral("Track %1  Time %2:%3").arg(track).arg(minutes).arg(seconds);
}

Where Position() {
    const std::uint32_t p = Form1->MediaPlayer1->Position();
    return {mci::TmsfTrack(p), mci::TmsfMinute(p), mci::TmsfSecond(p)};
}

std::uint32_t At(unsigned track, unsigned minutes, unsigned seconds) {
    // The frame field is zero, so the value marks the start of that second.
    return mci::MakeTmsf(track, minutes, seconds, 0);
}

} // namespace playerdriver
