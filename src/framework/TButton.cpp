#include "TButton.h"

#include "TApplication.h"
#include "TForm.h"

TButton::TButton(QWidget* parent)
    : QPushButton(parent) {
    // Enter clicks the focused button, as in any dialog; with the focus elsewhere the
    // form clicks the default one.
    setAutoDefault(true);
    connect(this, &QAbstractButton::clicked, this, &TButton::Clicked);
}

void TButton::SetBounds(int left, int top, int width, int height) {
    setGeometry(left, top, width, height);
}

void TButton::SetCaption(const QString& caption) {
    if (caption == text())
        return;
    setText(caption);
    setAccessibleName(caption);
}

bool TButton::Cancel() const {
    return property("Cancel").toBool();
}

void TButton::SetCancel(bool cancel) {
    setProperty("Cancel", cancel);
}

void TButton::Clicked() {
    Application->Guard([this] {
        if (auto* form = dynamic_cast<TForm*>(window()))
            form->SetModalResult(modalResult_);
        if (OnClick)
            OnClick(this);
    });
}
