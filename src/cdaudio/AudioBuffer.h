#pragma once

#include <cstddef>
#include <vector>

namespace cdaudio {

// A fixed-size byte ring between the disc reader and the sound output.
class AudioBuffer {
public:
    explicit AudioBuffer(std::size_t capacity)
        : data_(capacity) {}

    std::size_t size() const { return size_; }
    std::size_t capacity() const { return data_.size(); }
    std::size_t room() const { return data_.size() - size_; }
    void clear() { head_ = size_ = 0; }

    std::size_t append(const std::byte* in, std::size_t count); // returns bytes taken
    std::size_t take(std::byte* out, std::size_t count);        // returns bytes given

private:
    std::vector<std::byte> data_;
    std::size_t head_ = 0; // the oldest byte
    std::size_t size_ = 0;
};

} // namespace cdaudio
