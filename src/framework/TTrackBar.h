#pragma once

#include "Events.h"

#include <QBasicTimer>
#include <QSlider>

enum TTickMark { tmBottomRight, tmTopLeft, tmBoth };

// A horizontal slider over Min..Max. Setting the range or the position from code raises no
// OnChange; every move the user makes does (each step of a drag and its end, a channel click,
// the arrow, Page, Home and End keys), with Position already updated, also where the position
// stays (Home on the first stop, a click on the thumb). The keys and the channel behave as the
// platform's track bar: Left/Up and PageUp move towards Min, a press in the channel pages towards
// the pointer.
class TTrackBar : public QSlider {
    Q_OBJECT
public:
    explicit TTrackBar(QWidget* parent);

    void SetBounds(int left, int top, int width, int height);
    int Min() const { return minimum(); }
    // Raises EInvalidOperation, changing nothing, when the range would become empty.
    void SetMin(int min);
    int Max() const { return maximum(); }
    void SetMax(int max);
    int Position() const { return value(); }
    // Pulls `position` into Min..Max.
    void SetPosition(int position);
    int LineSize() const { return singleStep(); }
    void SetLineSize(int size) { setSingleStep(size); }
    int PageSize() const { return pageStep(); }
    void SetPageSize(int size) { setPageStep(size); }
    int Frequency() const { return tickInterval(); }
    void SetFrequency(int frequency) { setTickInterval(frequency); }
    TTickMark TickMarks() const { return tickMarks_; }
    void SetTickMarks(TTickMark marks);
    int SelStart() const { return selStart_; }
    void SetSelStart(int value);
    int SelEnd() const { return selEnd_; }
    void SetSelEnd(int value);
    bool ShowHint() const { return showHint_; }
    void SetShowHint(bool show);
    QString Hint() const { return hint_; }
    void SetHint(const QString& hint);
    int TabOrder() const;
    void SetTabOrder(int order);

    // How long the mouse rests before the tooltip shows, and how long it stays.
    static constexpr int HintShowMs = 500;
    static constexpr int HintHideMs = 2500;

    TNotifyEvent OnChange;

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void SetParams(int position, int min, int max);
    void UserMoved();
    void UpdateToolTip();
    int ValueAt(int x) const;
    QRect HandleRect() const;

    TTickMark tickMarks_ = tmBottomRight;
    int selStart_ = 0;
    int selEnd_ = 0;
    bool showHint_ = false;
    QString hint_;
    bool fromCode_ = false;
    // Paging while the mouse is held in the channel, until the thumb reaches the pointer.
    QBasicTimer pageRepeat_;
    SliderAction pageAction_ = SliderNoAction;
    int pageTarget_ = 0;
};
