#include "TMenuItem.h"

#include "TApplication.h"

#include <QAction>

TMenuItem::TMenuItem(QObject* owner)
    : QObject(owner)
    , action_(new QAction(this)) {
    action_->setShortcutContext(Qt::WidgetShortcut);
}

void TMenuItem::SetCaption(const QString& caption) {
    caption_ = caption;
    const bool separator = caption == QStringLiteral("-");
    action_->setSeparator(separator);
    action_->setText(separator ? QString() : caption);
}

void TMenuItem::Click() {
    if (OnClick)
        Application->Guard([this] { OnClick(this); });
}
