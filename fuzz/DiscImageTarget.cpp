// libFuzzer target: an arbitrary cue sheet or cdrdao .toc with a .bin, a .wav and a .flac beside
// it, or the sheet embedded in the .flac, opened as the player opens QMARU_CDROM. Either the open
// fails with a clear text, or the disc is usable: a sane table of contents and audio reads that
// answer.
//
// Input: byte 0 bit 0 picks .toc over .cue; bytes 1-2 (little-endian) are the length of
// disc.bin and disc.wav in sectors, byte 3 a few odd bytes more; the rest is the sheet's text.
// disc.flac is a real 2 s FLAC; byte 0 bit 1 cuts it short. Byte 0 bit 2 puts the text into the
// FLAC as its CUESHEET comment, bit 3 gives it a CUESHEET block made from bytes 1-3 (see
// addBlock), and with either the FLAC itself is opened.
#include "cdaudio/OpenMedium.h"
#include "cdaudio/base/Types.h"
#include "cdaudio/media/Medium.h"

#include <FLAC/metadata.h>
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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

// A CUESHEET block of 1 + byte1 % 6 tracks (byte3 % 64) * 7 sectors apart, pre-emphasis and an
// INDEX 00 where byte2's bits say, off the sector grid (byte1 bit 6), not a CD's (bit 7), its
// lead-out past the file's end (bit 5).
FLAC__StreamMetadata* makeBlock(std::uint8_t byte1, std::uint8_t byte2, std::uint8_t byte3) {
    FLAC__StreamMetadata* block = FLAC__metadata_object_new(FLAC__METADATA_TYPE_CUESHEET);
    if (!block)
        fail("no CUESHEET block");
    auto& cue = block->data.cue_sheet;
    cue.is_cd = (byte1 & 0x80) == 0;
    cue.lead_in = 88200; // a CD's, at least 2 s
    const unsigned tracks = 1 + byte1 % 6;
    const FLAC__uint64 step = FLAC__uint64{byte3 % 64u} * 7 * 588 + ((byte1 & 0x40) ? 100 : 0);
    for (unsigned t = 0; t <= tracks; ++t) {
        if (!FLAC__metadata_object_cuesheet_insert_blank_track(block, t))
            fail("cannot add a track");
        auto& track = cue.tracks[t];
        if (t == tracks) {
            track.number = 170;
            track.offset = 88200 + ((byte1 & 0x20) ? 588 * 100 : 0);
            break;
        }
        track.number = static_cast<FLAC__byte>(t + 1);
        track.offset = t * step;
        track.pre_emphasis = (byte2 >> t) & 1;
        unsigned index = 0;
        if (t > 0 && ((byte2 >> (t + 4)) & 1)) {
            if (!FLAC__metadata_object_cuesheet_track_insert_blank_index(block, t, index))
                fail("cannot add an index");
            cue.tracks[t].indices[index++].number = 0;
        }
        if (!FLAC__metadata_object_cuesheet_track_insert_blank_index(block, t, index))
            fail("cannot add an index");
        cue.tracks[t].indices[index].number = 1;
        cue.tracks[t].indices[index].offset = index > 0 ? 588 * 37 : 0;
    }
    return block;
}

// Adds CUESHEET=`text` to the file's one VORBIS_COMMENT block (libsndfile writes one), set in
// the block's own entries: libFLAC's setters refuse text that is not UTF-8, which other writers
// do not check.
void addComment(FLAC__Metadata_Iterator* it, const std::string& text) {
    while (FLAC__metadata_iterator_get_block_type(it) != FLAC__METADATA_TYPE_VORBIS_COMMENT)
        if (!FLAC__metadata_iterator_next(it))
            fail("the FLAC has no VORBIS_COMMENT block");
    FLAC__StreamMetadata* tags = FLAC__metadata_iterator_get_block(it);
    auto& comments = tags->data.vorbis_comment;
    if (!FLAC__metadata_object_vorbiscomment_resize_comments(tags, comments.num_comments + 1))
        fail("cannot add the comment");
    const std::string entry = "CUESHEET=" + text;
    auto& value = comments.comments[comments.num_comments - 1];
    std::free(value.entry); // the empty entry the resize made; libFLAC frees ours
    value.entry = static_cast<FLAC__byte*>(std::malloc(entry.size() + 1));
    if (!value.entry)
        fail("cannot add the comment");
    std::memcpy(value.entry, entry.data(), entry.size());
    value.entry[entry.size()] = 0;
    value.length = static_cast<FLAC__uint32>(entry.size());
    // The block's length as the format lays it out, which the setters would keep.
    tags->length = 4 + comments.vendor_string.length + 4;
    for (FLAC__uint32 i = 0; i < comments.num_comments; ++i)
        tags->length += 4 + comments.comments[i].length;
}

// Writes the sheet into disc.flac through libFLAC's level-2 interface, as a tagger would. A FLAC
// cut too short for its metadata stays as it is.
void embed(const std::string& path, const std::string* comment, FLAC__StreamMetadata* block) {
    FLAC__Metadata_Chain* chain = FLAC__metadata_chain_new();
    FLAC__Metadata_Iterator* it = FLAC__metadata_iterator_new();
    if (!chain || !it)
        fail("no libFLAC chain");
    if (FLAC__metadata_chain_read(chain, path.c_str())) {
        FLAC__metadata_iterator_init(it, chain);
        if (comment)
            addComment(it, *comment);
        while (FLAC__metadata_iterator_next(it)) {
        }
        if (block) {
            if (!FLAC__metadata_iterator_insert_block_after(it, block))
                fail("cannot add the block");
            block = nullptr;
        }
        if (!FLAC__metadata_chain_write(chain, true, false))
            fail("cannot write the FLAC's metadata");
    }
    if (block)
        FLAC__metadata_object_delete(block);
    FLAC__metadata_iterator_delete(it);
    FLAC__metadata_chain_delete(chain);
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
    const std::string flac = folder + "/disc.flac";
    const std::size_t flacLength = (data[0] & 2) != 0 ? flacBytes.size() / 3 : flacBytes.size();
    writeFile(flac, reinterpret_cast<const std::uint8_t*>(flacBytes.data()), flacLength);

    const bool withComment = (data[0] & 4) != 0;
    const bool withBlock = (data[0] & 8) != 0;
    if (withComment || withBlock) {
        const std::string text(reinterpret_cast<const char*>(data + 4), size - 4);
        embed(flac, withComment ? &text : nullptr,
              withBlock ? makeBlock(data[1], data[2], data[3]) : nullptr);
    }

    std::string error;
    auto medium = cdaudio::openMedium(withComment || withBlock ? flac : sheet, &error);
    if (!medium) {
        if (!startsWith(error, "Cannot open \"") && !startsWith(error, "The disc image \"") &&
            !startsWith(error, "The disc in \""))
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
