#include "CommandTimings.h"

#include "ButtonClick.h"
#include "forms/Unit1.h"
#include "framework/TMediaPlayer.h"
#include "framework/TSpeedButton.h"

#include <QTest>

void CommandTimings::AllQueries() {
    TMediaPlayer* player = Form1->MediaPlayer1;
    Status("Mode", [player] { player->Mode(); });
    Status("Position", [player] { player->Position(); });
    Status("Tracks", [player] { player->Tracks(); });
    Status("TrackLength", [player] { player->TrackLength(1); });
    Status("Length", [player] { player->Length(); });
    Status("TimerTimer", [] { Form1->TimerTimer(nullptr); });
}

void CommandTimings::AllCommands() {
    AllQueries();
    Waiting("Play", [] { Click(Form1->SpeedButton_Play); });
    AllQueries();
    Waiting("Next", [] { Click(Form1->SpeedButton_Next); });
    AllQueries();
    Waiting("Previous", [] { Click(Form1->SpeedButton_Previous); });
    AllQueries();
    Waiting("Stop", [] { Click(Form1->SpeedButton_Stop); });
    AllQueries();
}
