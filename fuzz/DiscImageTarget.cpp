// libFuzzer target: an arbitrary cue sheet or cdrdao .toc with a .bin, a .wav and a .flac beside
// it, opened as the player opens QMARU_CDROM. Either the open fails with a clear text, or the
// disc is usable: a sane table of contents and audio reads that answer.
//
// Input: byte 0 bit 0 picks .toc over .cue; bytes 1-2 (little-endian) are the length of
// disc.bin and disc.wav in sectors, byte 3 a few odd bytes more; the rest is the sheet's text.
// disc.flac is a real 2 s FLAC; byte 0 bit 1 cuts it short.
#include "CdioMedium.h"
#include "Medium.h"
#include "Types.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sndfile.h>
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

void put(std::string& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<char>(value >> (8 * i)));
}

// A WAVE header claiming `frames` CD-audio frames, over only `held` bytes of data.
void writeWave(const std::string& path, std::uint32_t frames, off_t held) {
    std::string header = "RIFF";
    put(header, 36 + frames * 4, 4);
    header += "WAVEfmt ";
    put(header, 16, 4);
    put(header, 1, 2);
    put(header, 2, 2);
    put(header, 44100, 4);
    put(header, 44100 * 4, 4);
    put(header, 4, 2);
    put(header, 16, 2);
    header += "data";
    put(header, frames * 4, 4);
    writeFile(path, reinterpret_cast<const std::uint8_t*>(header.data()), header.size());
    if (::truncate(path.c_str(), static_cast<off_t>(header.size()) + held) != 0)
        fail("cannot size", path);
}

std::string flacBytes;

// Two seconds of a tone through libsndfile's FLAC writer, kept in memory for every input.
void makeFlac() {
    const std::string path = folder + "/disc.flac";
    SF_INFO info{};
    info.samplerate = 44100;
    info.channels = 2;
    info.format = SF_FORMAT_FLAC | SF_FORMAT_PCM_16;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!file)
        fail("cannot write", path);
    std::vector<short> samples(2 * 88200);
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<short>((i * 37) % 2000);
    sf_writef_short(file, samples.data(), 88200);
    sf_close(file);
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    char chunk[4096];
    for (ssize_t got; (got = ::read(fd, chunk, sizeof chunk)) > 0;)
        flacBytes.append(chunk, static_cast<std::size_t>(got));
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
    makeFlac();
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
    writeWave(folder + "/disc.wav", static_cast<std::uint32_t>(sectors * 588),
              std::min<off_t>(binLength, 3000 * cdaudio::kSectorBytes));
    const std::size_t flacLength = (data[0] & 2) != 0 ? flacBytes.size() / 3 : flacBytes.size();
    writeFile(folder + "/disc.flac", reinterpret_cast<const std::uint8_t*>(flacBytes.data()),
              flacLength);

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
