#pragma once

#include <QElapsedTimer>
#include <QStringList>

// Times the player's commands while a fault is on, to show that none of them hangs: a command
// that waits for the driver must come back within kWaitingMs, a status query (answered from the
// driver's state) within kStatusMs. These are bounds against a hang, not speed goals.
class CommandTimings {
public:
    static constexpr qint64 kWaitingMs = 2000;
    static constexpr qint64 kStatusMs = 50;

    template <class Command> void Waiting(const char* name, Command command) {
        Time(name, kWaitingMs, command);
    }
    template <class Query> void Status(const char* name, Query query) {
        Time(name, kStatusMs, query);
    }
    // Runs every status query and the tick once.
    void AllQueries();
    // Clicks Play, Next, Previous and Stop, and runs every query between them.
    void AllCommands();

    int Count() const { return count_; }
    // "name took N ms (bound M ms)" for every call over its bound.
    const QStringList& Overruns() const { return overruns_; }

private:
    template <class Call> void Time(const char* name, qint64 boundMs, Call call) {
        QElapsedTimer clock;
        clock.start();
        call();
        const qint64 took = clock.elapsed();
        ++count_;
        if (took >= boundMs)
            overruns_ << QStringLiteral("%1 took %2 ms (bound %3 ms)")
                             .arg(QLatin1String(name))
                             .arg(took)
                             .arg(boundMs);
    }

    int count_ = 0;
    QStringList overruns_;
};
