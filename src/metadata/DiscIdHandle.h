#pragma once

#include <QString>

namespace metadata {

// Owns one libdiscid handle.
class DiscIdHandle {
public:
    DiscIdHandle();
    ~DiscIdHandle();
    DiscIdHandle(DiscIdHandle&& other) noexcept;
    DiscIdHandle& operator=(DiscIdHandle&& other) noexcept;
    DiscIdHandle(const DiscIdHandle&) = delete;
    DiscIdHandle& operator=(const DiscIdHandle&) = delete;

    // The disc id of the table: offsets[0] is the lead-out, offsets[n] track n's start, in
    // absolute frames; empty when libdiscid refuses it.
    QString Put(int first, int last, int* offsets);

private:
    void* handle_;
};

} // namespace metadata
