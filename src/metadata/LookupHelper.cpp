#include "LookupHelper.h"

#include "metadata/cache/LookupProtocol.h"

#include <QCoreApplication>
#include <QFile>
#include <algorithm>
#include <csignal>
#include <linux/close_range.h>
#include <sys/prctl.h>
#include <unistd.h>

namespace metadata {

namespace {

// Longer than any line the helper writes; anything longer is not from it and is dropped.
constexpr qsizetype kMaxLine = 64;
constexpr int kReapMs = 1000;

} // namespace

LookupHelper::LookupHelper(const QString& cacheFolder, const DiscToc& toc, QObject* parent)
    : QObject(parent)
    , cacheFolder_(cacheFolder)
    , toc_(toc.Text()) {
    // Its reports go where the player's go.
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process_.setStandardInputFile(QProcess::nullDevice());
    const pid_t player = ::getpid();
    process_.setChildProcessModifier([player] {
        // Killed with the player, however the player ends; at once if it has ended already.
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != player)
            ::_exit(1);
        // Nothing the player has open reaches the helper: a drive held by it refuses to eject.
        // Marked, not closed, so that QProcess's pipes still work until the exec.
        ::close_range(3, ~0U, CLOSE_RANGE_CLOEXEC);
    });
    connect(&process_, &QProcess::readyReadStandardOutput, this, &LookupHelper::OnOutput);
    connect(&process_, &QProcess::finished, this, [this](int code, QProcess::ExitStatus status) {
        OnOutput();
        if (status == QProcess::CrashExit)
            End(false, QCoreApplication::translate("metadata", "the lookup helper crashed"));
        else if (code != 0)
            End(false, QCoreApplication::translate("metadata", "the lookup helper failed"));
        else
            End(true, {});
    });
    connect(&process_, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            End(false, QCoreApplication::translate("metadata", "cannot start %1: %2")
                           .arg(Program(), process_.errorString()));
    });
    bound_.setSingleShot(true);
    connect(&bound_, &QTimer::timeout, this, [this] {
        process_.kill();
        End(false, QCoreApplication::translate("metadata", "the lookup helper took too long"));
    });
}

LookupHelper::~LookupHelper() {
    disconnect(&process_, nullptr, this, nullptr);
    if (process_.state() != QProcess::NotRunning) {
        process_.kill();
        process_.waitForFinished(kReapMs);
    }
}

void LookupHelper::Start() {
    bound_.start(kRunBoundMs);
    process_.start(Program(), {QLatin1String(protocol::kCacheOption), cacheFolder_,
                               QLatin1String(protocol::kTocOption), toc_});
}

QString LookupHelper::Program() {
    const QString folder = QCoreApplication::applicationDirPath() + u'/';
    const QString name = QLatin1String(protocol::kHelperName);
    if (QFile::exists(folder + name))
        return folder + name;
    return folder + QStringLiteral(QMARU_HELPER_FROM_PROGRAM "/") + name;
}

void LookupHelper::OnOutput() {
    line_ += process_.readAllStandardOutput();
    for (qsizetype end = line_.indexOf('\n'); end >= 0 && !ended_; end = line_.indexOf('\n')) {
        const QByteArray line = line_.left(end);
        line_.remove(0, end + 1);
        bool ok = false;
        const int ms = line.startsWith(protocol::kWait)
                           ? line.mid(qsizetype(qstrlen(protocol::kWait))).toInt(&ok)
                           : 0;
        if (line == protocol::kStored)
            StoredLater();
        else if (ok && ms >= 0)
            emit Wait(std::min(ms, protocol::kMaxWaitMs));
    }
    if (line_.size() > kMaxLine)
        line_.clear();
}

void LookupHelper::StoredLater() {
    // The player reads the whole entry for each: a burst of lines is read once.
    if (storedPending_)
        return;
    storedPending_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            storedPending_ = false;
            // Once it has ended the player reads the cache anyway.
            if (!ended_)
                emit Stored();
        },
        Qt::QueuedConnection);
}

void LookupHelper::End(bool normally, const QString& why) {
    if (ended_)
        return;
    ended_ = true;
    bound_.stop();
    emit Ended(normally, why);
}

} // namespace metadata
