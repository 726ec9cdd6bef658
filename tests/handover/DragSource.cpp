// qmaru-test-dragsource FILE...: a small window that, pressed with the first mouse button,
// drags the files as file URLs, offering only to copy them, as a file manager does; so a test
// drops files on a window through the X server's drag-and-drop protocol (XDND) from a real
// drag source. A FILE that begins with "file:" is a URL, encoded as it is dragged: a name that
// is not UTF-8 reaches a Qt program's arguments only that way. Prints a line for each step, so
// a test can wait for it: "dragging" once the drag runs, "accepted" when the target under the
// pointer takes the copy, and at the end the action the drop target took ("copy" or "none");
// then exits with 0.

#include <QApplication>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QTimer>
#include <QUrl>
#include <QWidget>
#include <cstdio>

class DragSource : public QWidget {
public:
    explicit DragSource(QStringList files)
        : files_(std::move(files)) {
        setWindowTitle(QStringLiteral("qmaru-test-dragsource"));
        resize(120, 90);
    }

protected:
    void mousePressEvent(QMouseEvent* event) override {
        if (event->button() != Qt::LeftButton)
            return;
        auto* mime = new QMimeData;
        QList<QUrl> urls;
        for (const QString& file : files_)
            urls << (file.startsWith(QLatin1String("file:")) ? QUrl::fromEncoded(file.toLatin1())
                                                             : QUrl::fromLocalFile(file));
        mime->setUrls(urls);
        auto* drag = new QDrag(this);
        drag->setMimeData(mime);
        QObject::connect(drag, &QDrag::actionChanged, [](Qt::DropAction action) {
            if (action == Qt::CopyAction)
                say("accepted");
        });
        // Runs inside exec()'s loop: the drag has begun.
        QTimer::singleShot(0, [] { say("dragging"); });
        const Qt::DropAction action = drag->exec(Qt::CopyAction);
        say(action == Qt::CopyAction ? "copy" : "none");
        QCoreApplication::exit(0);
    }

private:
    static void say(const char* line) {
        std::printf("%s\n", line);
        std::fflush(stdout);
    }

    QStringList files_;
};

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    DragSource source(application.arguments().mid(1));
    source.show();
    return application.exec();
}
