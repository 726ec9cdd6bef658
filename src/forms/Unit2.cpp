#include "Unit2.h"

#include "framework/TApplication.h"
#include "framework/TButton.h"
#include "framework/TFont.h"
#include "framework/TImage.h"
#include "framework/TLabel.h"
#include "framework/TPanel.h"
#include "framework/TPicture.h"

TAboutBox* AboutBox = nullptr;

TAboutBox::TAboutBox(QWidget* Owner)
    : TForm(Owner) {
    setObjectName(QStringLiteral("AboutBox"));
    SetCaption(QStringLiteral("ﾊﾞｰｼﾞｮﾝ情報"));
    SetBorderStyle(bsDialog);
    SetPosition(poScreenCenter);
    SetClientSize(242, 119);
    Font()->SetName(QStringLiteral("ＭＳ Ｐゴシック"));
    Font()->SetHeight(-12);

    Panel1 = new TPanel(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->SetBounds(8, 8, 225, 73);
    Panel1->SetBevelOuter(bvLowered);
    Panel1->SetBevelInner(bvRaised);

    ProgramIcon = new TImage(Panel1);
    ProgramIcon->setObjectName(QStringLiteral("ProgramIcon"));
    ProgramIcon->SetBounds(8, 8, 33, 33);
    ProgramIcon->SetStretch(true);
    ProgramIcon->Picture()->Assign(Application->Icon());

    ProductName = MakeLabel("ProductName", QStringLiteral("Ｑ丸"), 48, 24, 26, 13);
    Version = MakeLabel("Version", QStringLiteral("Version 1.0"), 96, 24, 76, 13);
    Copyright = MakeLabel("Copyright", QStringLiteral("Copyright (C) 2026 Ｑ丸"), 8, 48, 155, 13);
    Comments = MakeLabel("Comments", QStringLiteral("タスク常駐型ＣＤプレイヤー"), 48, 8, 163, 13);
    Comments->SetWordWrap(true);
    // A wrapping label keeps its stored width, which sizing it as one line had narrowed.
    Comments->SetBounds(48, 8, 163, 13);

    OKButton = new TButton(this);
    OKButton->setObjectName(QStringLiteral("OKButton"));
    OKButton->SetBounds(80, 88, 75, 25);
    OKButton->SetCaption(QStringLiteral("OK"));
    OKButton->SetDefault(true);
    OKButton->SetModalResult(mrOk);
    OKButton->SetTabOrder(1);
    OKButton->setFocus();
}

TLabel* TAboutBox::MakeLabel(const char* name, const QString& caption, int left, int top, int width,
                             int height) {
    auto* label = new TLabel(Panel1);
    label->setObjectName(QLatin1String(name));
    label->SetBounds(left, top, width, height);
    label->Font()->SetName(QStringLiteral("ＭＳ Ｐ明朝"));
    label->Font()->SetHeight(-13);
    label->Font()->SetStyle(fsBold);
    label->Font()->SetColor(clWindowText);
    label->SetCaption(caption);
    return label;
}
