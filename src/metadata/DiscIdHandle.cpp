#include "DiscIdHandle.h"

#include <discid/discid.h>
#include <utility>

namespace metadata {

DiscIdHandle::DiscIdHandle()
    : handle_(discid_new()) {}

DiscIdHandle::~DiscIdHandle() {
    if (handle_)
        discid_free(static_cast<::DiscId*>(handle_));
}

DiscIdHandle::DiscIdHandle(DiscIdHandle&& other) noexcept
    : handle_(std::exchange(other.handle_, nullptr)) {}

DiscIdHandle& DiscIdHandle::operator=(DiscIdHandle&& other) noexcept {
    std::swap(handle_, other.handle_);
    return *this;
}

QString DiscIdHandle::Put(int first, int last, int* offsets) {
    auto* disc = static_cast<::DiscId*>(handle_);
    if (!disc || !discid_put(disc, first, last, offsets))
        return {};
    return QString::fromLatin1(discid_get_id(disc));
}

} // namespace metadata
