#include "Unit3.h"

#include "Unit1.h"
#include "framework/TButton.h"
#include "framework/TFont.h"
#include "framework/TMediaPlayer.h"
#include "framework/TTrackBar.h"
#include "mci/TimeFormat.h"

TForm_TrackSelect* Form_TrackSelect = nullptr;

TForm_TrackSelect::TForm_TrackSelect(QWidget* Owner)
    : TForm(Owner) {
    setObjectName(QStringLiteral("Form_TrackSelect"));
    SetCaption(QStringLiteral("曲番選択再生"));
    SetBorderStyle(bsDialog);
    SetBorderIcons(biSystemMenu);
    SetPosition(poScreenCenter);
    SetClientSize(398, 85);
    Font()->SetName(QStringLiteral("ＭＳ Ｐゴシック"));
    Font()->SetHeight(-12);
    OnShow = Handler(this, &TForm_TrackSelect::FormShow);
    OnClose = Handler(this, &TForm_TrackSelect::FormClose);

    Button_TrackSelect = new TButton(this);
    Button_TrackSelect->setObjectName(QStringLiteral("Button_TrackSelect"));
    Button_TrackSelect->SetBounds(160, 56, 81, 25);
    Button_TrackSelect->SetCaption(QStringLiteral("決定"));
    Button_TrackSelect->SetDefault(false);
    Button_TrackSelect->SetCancel(false);
    Button_TrackSelect->SetModalResult(mrNone);
    Button_TrackSelect->OnClick = Handler(this, &TForm_TrackSelect::Button_TrackSelectClick);

    TrackBar = new TTrackBar(this);
    TrackBar->setObjectName(QStringLiteral("TrackBar"));
    TrackBar->SetBounds(8, 8, 385, 45);
    TrackBar->SetMin(1);
    TrackBar->SetMax(1);
    TrackBar->SetPosition(1);
    TrackBar->SetLineSize(1);
    TrackBar->SetPageSize(1);
    TrackBar->SetFrequency(1);
    TrackBar->SetShowHint(true);
    TrackBar->OnChange = Handler(this, &TForm_TrackSelect::TrackBarChange);

    // The button comes first in the tab order and takes the focus at the first showing.
    Button_TrackSelect->SetTabOrder(0);
    TrackBar->SetTabOrder(1);
    Button_TrackSelect->setFocus();
}

void TForm_TrackSelect::FormShow(TObject* /*Sender*/) {
    const int tracks = int(Form1->MediaPlayer1->Tracks());
    // A disc that starts at another track than 1 is shown with its own numbers.
    const int first = int(mci::TmsfTrack(Form1->MediaPlayer1->Start()));
    if (first > 1) {
        TrackBar->SetMax(first + tracks - 1);
        TrackBar->SetMin(first);
    } else {
        TrackBar->SetMin(1);
        TrackBar->SetMax(tracks);
    }
    TrackBar->SetPosition(int(mci::TmsfTrack(Form1->MediaPlayer1->Position())));
}

void TForm_TrackSelect::TrackBarChange(TObject* /*Sender*/) {
    TrackBar->SetHint(QString::number(TrackBar->Position()));
}

void TForm_TrackSelect::Button_TrackSelectClick(TObject* /*Sender*/) {
    Close();
}

void TForm_TrackSelect::FormClose(TObject* /*Sender*/, TCloseAction& /*Action*/) {
    Form1->MediaPlayer1->SetPosition(std::uint32_t(TrackBar->Position()));
}
