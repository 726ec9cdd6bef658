#include "DropTarget.h"

#include "DropFiles.h"
#include "ShellApi.h"
#include "cdaudio/MediumName.h"
#include "framework/TForm.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QPointer>
#include <QUrl>
#include <utility>

namespace {

// The URLs of the files dragged, fully encoded: an escape of a name that is not UTF-8 stays
// the byte it stands for, where a decoded QString would lose it.
QStringList LocalFileUrls(const QMimeData* data) {
    QStringList files;
    if (!data || !data->hasUrls())
        return files;
    // As the desktop's other ways in take them: a file on another host is none of ours.
    for (const QUrl& url : data->urls()) {
        const QString encoded = QString::fromLatin1(url.toEncoded());
        if (url.isLocalFile() && cdaudio::mediumPathOfUri(encoded.toStdString()))
            files << encoded;
    }
    return files;
}

} // namespace

DropTarget::DropTarget(TForm* window)
    : QObject(window)
    , window_(window) {
    window_->setAcceptDrops(true);
    window_->installEventFilter(this);
    // A window being destroyed says so before it deletes its children, this target among them.
    connect(window_, &QObject::destroyed, this, [this] { windowGoing_ = true; });
}

DropTarget::~DropTarget() {
    // A window on its way out is no longer to be changed.
    if (windowGoing_)
        return;
    window_->removeEventFilter(this);
    window_->setAcceptDrops(false);
}

bool DropTarget::eventFilter(QObject* watched, QEvent* event) {
    if (watched != window_)
        return false;
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto* drag = static_cast<QDropEvent*>(event);
        // The data of a drag stays what it was when it came in.
        if (event->type() == QEvent::DragEnter)
            dragged_ = LocalFileUrls(drag->mimeData());
        // Copied, never moved: the files stay where they are.
        if (window_->isEnabled() && !dragged_.isEmpty() &&
            (drag->possibleActions() & Qt::CopyAction)) {
            drag->setDropAction(Qt::CopyAction);
            drag->accept();
        } else {
            drag->ignore();
        }
        return true;
    }
    case QEvent::DragLeave:
        dragged_.clear();
        return false;
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        // The files as the drag brought them in: asked for again now, a source still busy
        // letting go (Qt's own among them) answers only after a long wait, and with nothing.
        const QStringList files = std::exchange(dragged_, {});
        if (!window_->isEnabled() || files.isEmpty()) {
            drop->ignore();
            return true;
        }
        drop->setDropAction(Qt::CopyAction);
        drop->accept();
        const QPoint at = drop->position().toPoint();
        // After the drag has ended, so that its source is not held up by what the drop does.
        QMetaObject::invokeMethod(
            window_,
            [window = QPointer<TForm>(window_), files, at] {
                auto* handle = new DropFiles{files, {at.x(), at.y()}};
                if (window)
                    window->Perform(WM_DROPFILES, reinterpret_cast<std::uintptr_t>(handle), 0);
                else
                    DragFinish(handle);
            },
            Qt::QueuedConnection);
        return true;
    }
    default:
        return false;
    }
}
