#pragma once

#include <cstdint>
#include <string>

namespace cdaudio {

// What tells one version of a file from the next: device, inode, size and modification time.
// `touch`, rewriting or replacing the file all change it.
struct FileIdentity {
    bool exists = false;
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t size = 0;
    std::int64_t mtimeNs = 0;

    static FileIdentity of(const std::string& path);
    bool operator==(const FileIdentity&) const = default;
};

} // namespace cdaudio
