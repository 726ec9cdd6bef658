#include "TTrackBar.h"

#include "Strings.h"
#include "TApplication.h"
#include "TabOrder.h"

#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QProxyStyle>
#include <QScopedValueRollback>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTimerEvent>
#include <QToolTip>
#include <QWheelEvent>
#include <algorithm>

namespace {

constexpr int FirstRepeatMs = 500;
constexpr int NextRepeatMs = 50;

// The platform's tooltip comes once the mouse has rested for half a second; Qt's styles wait
// 700 ms.
class HintDelayStyle final : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returned) const override {
        if (hint == SH_ToolTip_WakeUpDelay)
            return TTrackBar::HintShowMs;
        return QProxyStyle::styleHint(hint, option, widget, returned);
    }
};

// One for every track bar of the program; the application keeps it.
QStyle* SharedHintDelayStyle() {
    static QPointer<QStyle> style;
    if (!style) {
        style = new HintDelayStyle;
        style->setParent(qApp);
    }
    return style;
}

} // namespace

TTrackBar::TTrackBar(QWidget* parent)
    : QSlider(Qt::Horizontal, parent) {
    setStyle(SharedHintDelayStyle());
    setFocusPolicy(Qt::StrongFocus);
    setTracking(true);
    {
        const QScopedValueRollback quiet(fromCode_, true);
        setRange(0, 10);
        setValue(0);
    }
    setSingleStep(1);
    setPageStep(2);
    setTickInterval(1);
    setTickPosition(QSlider::TicksBelow);
    // While the thumb is dragged every step is a move; letting it go is one too, also where
    // the value stayed (a click on the thumb).
    connect(this, &QAbstractSlider::valueChanged, this, [this] {
        if (isSliderDown())
            UserMoved();
    });
    connect(this, &QAbstractSlider::sliderReleased, this, &TTrackBar::UserMoved);
}

void TTrackBar::SetBounds(int left, int top, int width, int height) {
    setGeometry(left, top, width, height);
}

void TTrackBar::SetParams(int position, int min, int max) {
    if (max < min)
        throw EInvalidOperation(Strings::PropertyOutOfRange(QStringLiteral("TTrackBar")));
    const QScopedValueRollback quiet(fromCode_, true);
    setRange(min, max);
    setValue(std::clamp(position, min, max));
}

void TTrackBar::SetMin(int min) {
    SetParams(value(), min, maximum());
}

void TTrackBar::SetMax(int max) {
    SetParams(value(), minimum(), max);
}

void TTrackBar::SetPosition(int position) {
    SetParams(position, minimum(), maximum());
}

void TTrackBar::SetTickMarks(TTickMark marks) {
    tickMarks_ = marks;
    switch (marks) {
    case tmBottomRight:
        setTickPosition(QSlider::TicksBelow);
        break;
    case tmTopLeft:
        setTickPosition(QSlider::TicksAbove);
        break;
    case tmBoth:
        setTickPosition(QSlider::TicksBothSides);
        break;
    }
}

void TTrackBar::SetSelStart(int value) {
    if (selStart_ == value)
        return;
    selStart_ = value;
    update();
}

void TTrackBar::SetSelEnd(int value) {
    if (selEnd_ == value)
        return;
    selEnd_ = value;
    update();
}

void TTrackBar::SetShowHint(bool show) {
    showHint_ = show;
    UpdateToolTip();
}

void TTrackBar::SetHint(const QString& hint) {
    hint_ = hint;
    UpdateToolTip();
}

int TTrackBar::TabOrder() const {
    return TabOrderOf(this);
}

void TTrackBar::SetTabOrder(int order) {
    SetTabOrderOf(this, order);
}

void TTrackBar::UpdateToolTip() {
    const QString tip = showHint_ ? hint_ : QString();
    setToolTip(tip);
    setAccessibleDescription(tip);
    if (tip.isEmpty() && QToolTip::isVisible())
        QToolTip::hideText();
}

void TTrackBar::UserMoved() {
    if (fromCode_ || !OnChange)
        return;
    Application->Guard([this] { OnChange(this); });
}

bool TTrackBar::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        const QString tip = toolTip();
        if (tip.isEmpty()) {
            QToolTip::hideText();
            event->ignore();
        } else {
            QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), tip, this, QRect(),
                               HintHideMs);
        }
        return true;
    }
    return QSlider::event(event);
}

void TTrackBar::keyPressEvent(QKeyEvent* event) {
    SliderAction action = SliderNoAction;
    switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Up:
        action = SliderSingleStepSub;
        break;
    case Qt::Key_Right:
    case Qt::Key_Down:
        action = SliderSingleStepAdd;
        break;
    case Qt::Key_PageUp:
        action = SliderPageStepSub;
        break;
    case Qt::Key_PageDown:
        action = SliderPageStepAdd;
        break;
    case Qt::Key_Home:
        action = SliderToMinimum;
        break;
    case Qt::Key_End:
        action = SliderToMaximum;
        break;
    default:
        QSlider::keyPressEvent(event);
        return;
    }
    // A key is a move even where it cannot go further (Home on the first stop).
    triggerAction(action);
    UserMoved();
    event->accept();
}

QRect TTrackBar::HandleRect() const {
    QStyleOptionSlider option;
    initStyleOption(&option);
    return style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this);
}

int TTrackBar::ValueAt(int x) const {
    QStyleOptionSlider option;
    initStyleOption(&option);
    const QRect groove =
        style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderGroove, this);
    const QRect handle = HandleRect();
    const int span = groove.width() - handle.width();
    return QStyle::sliderValueFromPosition(
        minimum(), maximum(), x - groove.x() - handle.width() / 2, span, option.upsideDown);
}

void TTrackBar::mousePressEvent(QMouseEvent* event) {
    // Styles differ on what a press beside the thumb does; the platform's track bar pages.
    const QPoint at = event->position().toPoint();
    if (event->button() != Qt::LeftButton || HandleRect().contains(at) || pageRepeat_.isActive()) {
        QSlider::mousePressEvent(event);
        return;
    }
    event->accept();
    pageTarget_ = ValueAt(at.x());
    const QRect handle = HandleRect();
    pageAction_ = at.x() < handle.left() ? SliderPageStepSub : SliderPageStepAdd;
    triggerAction(pageAction_);
    UserMoved();
    pageRepeat_.start(FirstRepeatMs, this);
}

void TTrackBar::mouseReleaseEvent(QMouseEvent* event) {
    if (pageRepeat_.isActive() && event->button() == Qt::LeftButton) {
        pageRepeat_.stop();
        pageAction_ = SliderNoAction;
        event->accept();
        return;
    }
    QSlider::mouseReleaseEvent(event);
}

void TTrackBar::wheelEvent(QWheelEvent* event) {
    const int before = value();
    QSlider::wheelEvent(event);
    if (value() != before)
        UserMoved();
}

void TTrackBar::timerEvent(QTimerEvent* event) {
    if (event->timerId() != pageRepeat_.timerId()) {
        QSlider::timerEvent(event);
        return;
    }
    const bool reached =
        pageAction_ == SliderPageStepAdd ? value() >= pageTarget_ : value() <= pageTarget_;
    if (reached) {
        pageRepeat_.stop();
        return;
    }
    triggerAction(pageAction_);
    UserMoved();
    pageRepeat_.start(NextRepeatMs, this);
}

void TTrackBar::paintEvent(QPaintEvent* event) {
    QSlider::paintEvent(event);
    if (selEnd_ <= selStart_)
        return;
    // The selection range as a bar in the channel.
    QStyleOptionSlider option;
    initStyleOption(&option);
    const QRect groove =
        style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderGroove, this);
    const int handleWidth = HandleRect().width();
    const int span = groove.width() - handleWidth;
    const int from = QStyle::sliderPositionFromValue(minimum(), maximum(),
                                                     std::max(selStart_, minimum()), span) +
                     groove.x() + handleWidth / 2;
    const int to =
        QStyle::sliderPositionFromValue(minimum(), maximum(), std::min(selEnd_, maximum()), span) +
        groove.x() + handleWidth / 2;
    QPainter painter(this);
    const int middle = groove.center().y();
    painter.fillRect(QRect(QPoint(from, middle - 1), QPoint(to, middle + 1)),
                     palette().color(QPalette::Highlight));
}
