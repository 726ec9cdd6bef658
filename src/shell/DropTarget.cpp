#include "DropTarget.h"

#include "DropFiles.h"
#include "ShellApi.h"
#include "framework/TForm.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QPointer>
#include <QUrl>

namespace {

QStringList LocalFiles(const QMimeData* data) {
    QStringList files;
    if (!data || !data->hasUrls())
        return files;
    for (const QUrl& url : data->urls()) {
        if (url.isLocalFile() && !url.toLocalFile().isEmpty())
            files << url.toLocalFile();
    }
    return files;
}

} // namespace

DropTarget::DropTarget(TForm* window)
    : QObject(window)
    , window_(window) {
    window_->setAcceptDrops(true);
    window_->installEventFilter(this);
}

DropTarget::~DropTarget() {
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
        // Copied, never moved: the files stay where they are.
        if (window_->isEnabled() && !LocalFiles(drag->mimeData()).isEmpty() &&
            (drag->possibleActions() & Qt::CopyAction)) {
            drag->setDropAction(Qt::CopyAction);
            drag->accept();
        } else {
            drag->ignore();
        }
        return true;
    }
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        const QStringList files = LocalFiles(drop->mimeData());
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
