#include "AudioBuffer.h"

#include <algorithm>
#include <cstring>

namespace cdaudio {

std::size_t AudioBuffer::append(const std::byte* in, std::size_t count) {
    count = std::min(count, room());
    std::size_t tail = (head_ + size_) % data_.size();
    std::size_t done = 0;
    while (done < count) {
        const std::size_t part = std::min(count - done, data_.size() - tail);
        std::memcpy(data_.data() + tail, in + done, part);
        done += part;
        tail = (tail + part) % data_.size();
    }
    size_ += count;
    return count;
}

std::size_t AudioBuffer::take(std::byte* out, std::size_t count) {
    count = std::min(count, size_);
    std::size_t done = 0;
    while (done < count) {
        const std::size_t part = std::min(count - done, data_.size() - head_);
        std::memcpy(out + done, data_.data() + head_, part);
        done += part;
        head_ = (head_ + part) % data_.size();
    }
    size_ -= count;
    return count;
}

} // namespace cdaudio
