#pragma once

#include <QString>
#include <memory>

namespace metadata {

// Owns one libdiscid handle. Move-only.
class DiscIdHandle {
public:
    DiscIdHandle();

    // The disc id of the table: offsets[0] is the lead-out, offsets[n] track n's start, in
    // absolute frames; empty when libdiscid refuses it.
    QString Put(int first, int last, int* offsets);

private:
    struct Free {
        void operator()(void* handle) const noexcept;
    };
    std::unique_ptr<void, Free> handle_; // a ::DiscId*, kept out of this header
};

} // namespace metadata
