#pragma once

#include "metadata/cache/DiscToc.h"

#include <QObject>
#include <QProcess>
#include <QTimer>

namespace metadata {

// One run of the lookup helper (LookupProtocol.h) for one disc. The helper sits beside the
// program in the build tree, and in ../libexec/qmaru/ from the program once installed. It dies
// with the player, is killed when this object goes, and is killed after kRunBoundMs.
class LookupHelper : public QObject {
    Q_OBJECT
public:
    // Over twice the slowest lookup with the usual back-off (three tries of the release and of
    // the cover, 10 s each, 2 s and 4 s between them); only a service asking for a minute's wait
    // again and again gets its disc cut off.
    static constexpr int kRunBoundMs = 180'000;

    LookupHelper(const QString& cacheFolder, const DiscToc& toc, QObject* parent = nullptr);
    ~LookupHelper() override;

    // Starts the helper; what it says comes through the signals from then on.
    void Start();

signals:
    // The helper wrote the cache; once per pass of the event loop however often it says so, and
    // not after Ended().
    void Stored();
    void Wait(int ms);
    // Once: the helper exited, crashed, was killed at the bound, or never started.
    void Ended(bool normally, const QString& why);

private:
    static QString Program();
    void OnOutput();
    void StoredLater();
    void End(bool normally, const QString& why);

    QString cacheFolder_;
    QString toc_;
    QProcess process_;
    QTimer bound_;
    QByteArray line_;
    bool ended_ = false;
    bool storedPending_ = false;
};

} // namespace metadata
