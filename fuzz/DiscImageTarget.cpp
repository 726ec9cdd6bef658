// libFuzzer target: an arbitrary cue sheet or cdrdao .toc with a .bin beside it, opened as the
// player opens QMARU_CDROM. Either the open fails with a clear text, or the disc is usable:
// a sane table of contents and audio reads that answer.
//
// Input: byte 0 bit 0 picks .toc over .cue; bytes 1-2 (little-endian) are the length of
// disc.bin in sectors, byte 3 a few odd bytes more; the rest is the sheet's text.
#include "CdioMedium.h"
#include "Medium.h"
#include "Types.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

std::string folder;

[[noreturn]] void fail(const char* what, const std::string& detail = {}) {
    std::fprintf(stderr, "fuzz_discimage: %s %s\n", what, detail.c_str());
    std::abort();
}

void writeFile(const std::string& path, const std::uint8_t* data, std::size_t size) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        fail("cannot write", path);
    const bool ok = size == 0 || ::write(fd, data, size) == static_cast<ssize_t>(size);
    ::close(fd);
    if (!ok)
        fail("short write of", path);
}

// A sparse file: only its length matters to the parser, its sectors read as silence.
void sizeFile(const std::string& path, off_t length) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0 || ::ftruncate(fd, length) != 0)
        fail("cannot size", path);
    ::close(fd);
}

bool startsWith(const std::string& text, const char* prefix) {
    return text.rfind(prefix, 0) == 0;
}

void checkToc(const cdaudio::Toc& toc) {
    if (toc.tracks.empty() || toc.leadout <= 0)
        fail("a table of contents without tracks or lead-out");
    if (toc.lastTrack - toc.firstTrack + 1 != static_cast<int>(toc.tracks.size()))
        fail("track numbers do not match the track count");
    cdaudio::Lsn previous = -1;
    for (const auto& track : toc.tracks) {
        if (track.start <= previous || track.length <= 0 || track.pregap < 0 ||
            track.start + track.length > toc.leadout)
            fail("a track outside the disc", std::to_string(track.number));
        previous = track.start;
    }
}

void readSome(cdaudio::Medium& medium, const cdaudio::Toc& toc) {
    constexpr int count = 4;
    std::vector<std::byte> buffer(std::size_t{count} * cdaudio::kSectorBytes);
    for (const auto& track : toc.tracks) {
        medium.readAudio(track.start, count, buffer.data());
        medium.readAudio(track.start + track.length - 1, 1, buffer.data());
    }
    // Across the lead-out: the part past it must come back as silence.
    buffer.assign(buffer.size(), std::byte{0x5a});
    medium.readAudio(toc.leadout - 1, count, buffer.data());
    for (std::size_t i = cdaudio::kSectorBytes; i < buffer.size(); ++i)
        if (buffer[i] != std::byte{0})
            fail("a read past the lead-out left the buffer unwritten");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    char name[] = "/tmp/qmaru-fuzz-disc.XXXXXX";
    if (!::mkdtemp(name))
        fail("no temporary folder");
    folder = name;
    // The image must be the only source the driver looks at.
    ::unsetenv("QMARU_CDROM");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 4)
        return 0;
    const bool toc = (data[0] & 1) != 0;
    const off_t sectors = data[1] | (data[2] << 8);
    const off_t binLength = sectors * cdaudio::kSectorBytes + data[3] % 16;
    const std::string sheet = folder + (toc ? "/disc.toc" : "/disc.cue");
    ::unlink((folder + (toc ? "/disc.cue" : "/disc.toc")).c_str());
    writeFile(sheet, data + 4, size - 4);
    sizeFile(folder + "/disc.bin", binLength);

    std::string error;
    auto medium = cdaudio::openMedium(sheet, &error);
    if (!medium) {
        if (!startsWith(error, "Cannot open \"") && !startsWith(error, "The disc image \""))
            fail("an unclear error text:", error);
        return 0;
    }
    const auto first = medium->readToc();
    if (!first)
        fail("an image that opened has no table of contents");
    checkToc(*first);
    medium->readCdText();
    readSome(*medium, *first);
    if (medium->tray() != cdaudio::Medium::Tray::ClosedWithDisc)
        fail("an opened image is not a closed tray with a disc");
    return 0;
}
