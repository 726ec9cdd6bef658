#include "cdaudio/base/WakeFd.h"

#include <cstdint>
#include <sys/eventfd.h>

namespace cdaudio {

WakeFd::WakeFd()
    : fd_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

void WakeFd::wake() const noexcept {
    const std::uint64_t one = 1;
    [[maybe_unused]] const auto written = ::write(fd_.get(), &one, sizeof one);
}

void WakeFd::clear() const noexcept {
    std::uint64_t count = 0;
    [[maybe_unused]] const auto read = ::read(fd_.get(), &count, sizeof count);
}

} // namespace cdaudio
