#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

// Counts the paint events a widget receives.
class PaintCounter : public QObject {
    Q_OBJECT
public:
    explicit PaintCounter(QWidget* widget);
    ~PaintCounter() override;

    int Count() const { return count_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Turns null if the widget is destroyed first, which the destructor checks before it removes
    // the filter.
    QPointer<QWidget> widget_;
    int count_ = 0;
};
