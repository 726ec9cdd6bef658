#pragma once

#include "cdaudio/base/UniqueFd.h"

namespace cdaudio {

// An eventfd one thread sleeps on in poll() beside other descriptors, and others wake.
// A wake before the sleep is kept, so none is lost between a check and poll().
class WakeFd {
public:
    WakeFd();
    int fd() const noexcept { return fd_.get(); }
    void wake() const noexcept;  // any thread
    void clear() const noexcept; // the sleeper, after poll() returned

private:
    UniqueFd fd_;
};

} // namespace cdaudio
