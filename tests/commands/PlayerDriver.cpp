#include "PlayerDriver.h"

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

void Click(TSpeedButton* button) {
    QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, button->rect().center());
}

void Choose(TMenuItem* item) {
    item->Click();
}

void LoadDisc(const QString& cuePath) {
    qputenv("QMARU_CDROM", cuePath.toUtf8());
    Form1->MediaPlayer1->Open();
}

bool CloseDoor(const QString& cuePath) {
    QFile file(cuePath);
    if (!file.open(QIODevice::ReadWrite))
        return false;
    const QDateTime modified = file.fileTime(QFileDevice::FileModificationTime);
    return file.setFileTime(modified.addSecs(7), QFileDevice::FileModificationTime);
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
