#pragma once

#include "framework/TForm.h"

class TButton;
class TTrackBar;

// The track selection dialog: a slider over the disc's tracks and the confirm button.
class TForm_TrackSelect : public TForm {
    Q_OBJECT
public:
    explicit TForm_TrackSelect(QWidget* Owner);

    TButton* Button_TrackSelect;
    TTrackBar* TrackBar;

    void Button_TrackSelectClick(TObject* Sender);
    void TrackBarChange(TObject* Sender);
    void FormShow(TObject* Sender);
    void FormClose(TObject* Sender, TCloseAction& Action);
};

extern TForm_TrackSelect* Form_TrackSelect;
