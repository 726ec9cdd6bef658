#pragma once

#include <cstddef>
#include <memory>

namespace cdaudio {

// A fixed-size byte ring between the disc reader and the sound output. Its memory is taken on
// the first append and given back by release(), so a stopped player holds none.
class AudioBuffer {
public:
    explicit AudioBuffer(std::size_t capacity)
        : capacity_(capacity) {}

    std::size_t size() const { return size_; }
    std::size_t capacity() const { return capacity_; }
    std::size_t room() const { return capacity_ - size_; }
    void clear() { head_ = size_ = 0; }
    void release(); // clears and frees the memory

    std::size_t append(const std::byte* in, std::size_t count); // returns bytes taken
    std::size_t take(std::byte* out, std::size_t count);        // returns bytes given

private:
    std::size_t capacity_;
    std::unique_ptr<std::byte[]> data_; // left uninitialised: untouched pages cost nothing
    std::size_t head_ = 0;              // the oldest byte
    std::size_t size_ = 0;
};

} // namespace cdaudio
