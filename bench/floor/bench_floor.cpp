// A bare Qt 6 Widgets program: one window the size of the player's and a tray icon, nothing
// else. A click in the window hides it in the tray, as the player's Hide button does, and a
// click on the icon shows it again. tools/bench measures it beside Ｑ丸 in the same run.

#include <QApplication>
#include <QPixmap>
#include <QSystemTrayIcon>
#include <QWidget>

namespace {

class Window : public QWidget {
protected:
    void mousePressEvent(QMouseEvent*) override { hide(); }
};

} // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    Window window;
    window.setWindowTitle(QStringLiteral("floor"));
    window.setFixedSize(230, 110);
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::darkCyan);
    QSystemTrayIcon tray{QIcon(pixmap)};
    QObject::connect(&tray, &QSystemTrayIcon::activated, &window, &QWidget::show);
    tray.show();
    window.show();
    return application.exec();
}
