#include "DiscIdHandle.h"

#include <discid/discid.h>

namespace metadata {

void DiscIdHandle::Free::operator()(void* handle) const noexcept {
    discid_free(static_cast<::DiscId*>(handle));
}

DiscIdHandle::DiscIdHandle()
    : handle_(discid_new()) {}

QString DiscIdHandle::Put(int first, int last, int* offsets) {
    auto* disc = static_cast<::DiscId*>(handle_.get());
    if (!disc || !discid_put(disc, first, last, offsets))
        return {};
    return QString::fromLatin1(discid_get_id(disc));
}

} // namespace metadata
