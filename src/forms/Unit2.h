#pragma once

#include "framework/TForm.h"

class TButton;
class TImage;
class TLabel;
class TPanel;

// The version dialog: the program icon, its name, version, description and notice.
class TAboutBox : public TForm {
    Q_OBJECT
public:
    explicit TAboutBox(QWidget* Owner);

    TPanel* Panel1;
    TImage* ProgramIcon;
    TLabel* ProductName;
    TLabel* Version;
    TLabel* Copyright;
    TLabel* Comments;
    TButton* OKButton;

private:
    TLabel* MakeLabel(const char* name, const QString& caption, int left, int top, int width,
                      int height);
};

extern TAboutBox* AboutBox;
