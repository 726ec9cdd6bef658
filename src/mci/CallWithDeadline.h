#pragma once

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

namespace mci {

// Runs `work` on a thread of its own and waits at most `deadline` for its result; nullopt when
// it takes longer. A late result is destroyed on that thread when `work` returns, so a call
// that hangs in the kernel (a drive that never answers) holds the caller up no longer than the
// deadline.
template <typename Work>
auto CallWithDeadline(Work work, std::chrono::milliseconds deadline)
    -> std::optional<decltype(work())> {
    using Result = decltype(work());
    struct State {
        std::mutex mutex;
        std::condition_variable done;
        std::optional<Result> result;
        bool abandoned = false;
    };
    auto state = std::make_shared<State>();
    std::thread([state, work = std::move(work)]() mutable {
        Result result = work();
        std::unique_lock lock(state->mutex);
        if (state->abandoned) {
            lock.unlock();
            return; // the result goes here, on this thread
        }
        state->result.emplace(std::move(result));
        state->done.notify_one();
    }).detach();

    std::unique_lock lock(state->mutex);
    if (!state->done.wait_for(lock, deadline, [&] { return state->result.has_value(); })) {
        state->abandoned = true;
        return std::nullopt;
    }
    return std::move(state->result);
}

} // namespace mci
