#include "cdaudio/AudioBuffer.h"

#include <algorithm>
#include <cstring>

namespace cdaudio {

void AudioBuffer::release() {
    clear();
    data_.reset();
}

std::size_t AudioBuffer::append(const std::byte* in, std::size_t count) {
    count = std::min(count, room());
    if (count > 0 && !data_)
        data_.reset(new std::byte[capacity_]);
    std::size_t tail = (head_ + size_) % capacity_;
    std::size_t done = 0;
    while (done < count) {
        const std::size_t part = std::min(count - done, capacity_ - tail);
        std::memcpy(data_.get() + tail, in + done, part);
        done += part;
        tail = (tail + part) % capacity_;
    }
    size_ += count;
    return count;
}

std::size_t AudioBuffer::take(std::byte* out, std::size_t count) {
    count = std::min(count, size_);
    std::size_t done = 0;
    while (done < count) {
        const std::size_t part = std::min(count - done, capacity_ - head_);
        std::memcpy(out + done, data_.get() + head_, part);
        done += part;
        head_ = (head_ + part) % capacity_;
    }
    size_ -= count;
    return count;
}

} // namespace cdaudio
