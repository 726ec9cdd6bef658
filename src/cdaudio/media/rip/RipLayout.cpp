#include "cdaudio/media/rip/RipLayout.h"

#include "cdaudio/media/CueSheetFile.h"
#include "cdaudio/media/rip/CueDisc.h"
#include "cdaudio/media/rip/CueSheetCheck.h"
#include "cdaudio/media/rip/CueSheetText.h"
#include "cdaudio/media/rip/EmbeddedSheet.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace cdaudio {
namespace {

constexpr Lsn kLeadInPregap = 2 * kFramesPerSecond;
constexpr Lsn kMaxSectors = 100 * 60 * kFramesPerSecond; // longer than any disc

std::string baseName(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string folderOf(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

bool exists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

// The file a sheet's name means: relative names are the sheet's folder's, and a name written
// with Windows separators or naming the .wav a rip was later encoded from finds the file too.
std::string resolve(const std::string& folder, std::string name) {
    std::string path = name.front() == '/' ? name : folder + '/' + name;
    if (exists(path))
        return path;
    if (name.find('\\') != std::string::npos) {
        std::replace(name.begin(), name.end(), '\\', '/');
        const std::string slashed = name.front() == '/' ? name : folder + '/' + name;
        if (exists(slashed))
            return slashed;
    }
    const auto dot = path.rfind('.');
    if (dot != std::string::npos && dot > path.rfind('/')) {
        for (const char* other : {".flac", ".wav", ".aiff", ".ogg"}) {
            const std::string candidate = path.substr(0, dot) + other;
            if (exists(candidate))
                return candidate;
        }
    }
    return path;
}

int blockBytes(const std::string& mode) {
    if (mode == "MODE1/2048" || mode == "MODE2/2048")
        return 2048;
    if (mode == "MODE2/2324")
        return 2324;
    if (mode == "MODE2/2336")
        return 2336;
    if (mode == "CDG")
        return 2448;
    return kSectorBytes; // AUDIO, MODE1/2352, MODE2/2352
}

std::string quoted(const std::string& name) {
    return "\"" + name + "\"";
}

std::string orEmpty(const char* value) {
    return value ? std::string(value) : std::string();
}

} // namespace

std::optional<RipLayout> RipLayout::read(const std::string& path, std::string& problem,
                                         bool* damaged) {
    bool isDamage = false;
    const auto done = [&](std::optional<RipLayout> rip) {
        if (damaged)
            *damaged = isDamage;
        return rip;
    };
    if (isCueSheet(path)) {
        std::string sheet;
        if (!CueSheetText::read(path, sheet, problem))
            return done(std::nullopt);
        return done(layOut(path, sheet, false, problem, isDamage));
    }
    // A sound file: its own sheets in their order, the first that lays out wins; the first
    // one's problem is the file's where none does.
    std::vector<EmbeddedSheet::Sheet> sheets;
    if (!EmbeddedSheet::read(path, sheets, problem))
        return done(std::nullopt);
    std::string firstProblem;
    bool firstDamage = false;
    for (const auto& sheet : sheets) {
        std::string why;
        bool damage = false;
        if (auto rip = layOut(path, sheet.utf8, true, why, damage))
            return done(std::move(rip));
        if (firstProblem.empty()) {
            firstProblem = sheet.where.empty() ? why : sheet.where + ": " + why;
            firstDamage = damage;
        }
    }
    problem = firstProblem;
    isDamage = firstDamage;
    return done(std::nullopt);
}

std::optional<RipLayout> RipLayout::layOut(const std::string& path, const std::string& sheet,
                                           bool embedded, std::string& problem, bool& damaged) {
    const auto fail = [&](std::string why, bool isDamage) -> std::optional<RipLayout> {
        problem = std::move(why);
        damaged = isDamage;
        return std::nullopt;
    };
    const CueSheetCheck::Outline outline = CueSheetCheck::outline(sheet);
    if (!outline.problem.empty())
        return fail(outline.problem, outline.problem == "the sheet has no tracks");
    if (embedded && outline.files.size() != 1)
        return fail("the sheet names more than one file", false);
    const CueDisc cue = CueDisc::parse(sheet);
    if (!cue || cd_get_ntrack(cue.get()) != static_cast<int>(outline.tracks.size()))
        return fail("libcue cannot read the sheet", false);

    RipLayout rip;
    rip.paths_.push_back(path);
    const std::string folder = folderOf(path);
    const std::size_t fileCount = outline.files.size();
    std::vector<Lsn> fileSectors(fileCount, 0);
    rip.sound_.resize(fileCount);
    for (std::size_t f = 0; f < fileCount; ++f) {
        // An embedded sheet's FILE line is the file it is embedded in, whatever it says.
        const auto& file = outline.files[f];
        const std::string where = embedded ? path : resolve(folder, file.name);
        if (!embedded)
            rip.paths_.push_back(where);
        struct stat st {};
        if (::stat(where.c_str(), &st) != 0)
            return fail("the file " + quoted(file.name) + " it names is missing", false);
        if (::access(where.c_str(), R_OK) != 0)
            return fail("the file " + quoted(file.name) + " it names cannot be read (" +
                            std::strerror(errno) + ")",
                        false);
        if (S_ISDIR(st.st_mode))
            return fail("the file " + quoted(file.name) + " it names is a folder", false);

        bool hasAudio = false;
        int block = 0;
        for (const auto& track : outline.tracks) {
            if (track.index1File != static_cast<int>(f) && track.index0File != static_cast<int>(f))
                continue;
            hasAudio = hasAudio || track.mode == "AUDIO";
            const int bytes = blockBytes(track.mode);
            if (block != 0 && block != bytes)
                return fail("the file " + quoted(file.name) + " mixes sector sizes", false);
            block = bytes;
        }
        const bool raw = !embedded && (file.type == "BINARY" || file.type == "MOTOROLA");
        if (raw && !hasAudio) { // data alone: only its length matters
            const std::int64_t bytes = block == 0 ? kSectorBytes : block;
            const std::int64_t sectors = (st.st_size + bytes - 1) / bytes;
            if (sectors > kMaxSectors)
                return fail(quoted(file.name) + " is longer than a disc can be", false);
            fileSectors[f] = static_cast<Lsn>(sectors);
            continue;
        }
        if (raw && block != kSectorBytes)
            return fail("the file " + quoted(file.name) + " mixes sector sizes", false);
        const auto kind = !raw                    ? SoundFile::Kind::Decoded
                          : file.type == "BINARY" ? SoundFile::Kind::RawLittleEndian
                                                  : SoundFile::Kind::RawBigEndian;
        std::string why;
        SoundFile sound = SoundFile::open(where, kind, why);
        if (!sound)
            return fail(embedded ? why : quoted(file.name) + ": " + why, false);
        const std::int64_t sectors =
            (sound.sampleFrames() + kSampleFramesPerSector - 1) / kSampleFramesPerSector;
        if (sectors > kMaxSectors)
            return fail(quoted(file.name) + " is longer than a disc can be", false);
        fileSectors[f] = static_cast<Lsn>(sectors);
        rip.sound_[f] = std::move(sound);
    }

    // Lay the files end to end, cutting them at the tracks' index points.
    Lsn disc = 0;
    int atFile = 0;
    Lsn atSector = 0;
    const auto addPiece = [&rip, &disc](Lsn count, int file, std::int64_t fileSector) {
        if (count <= 0)
            return;
        rip.pieces_.push_back(Piece{disc, count, file, fileSector});
        disc += count;
    };
    const auto dataOf = [&](int file) {
        return rip.sound_[static_cast<std::size_t>(file)] ? file : -1;
    };
    const auto advanceTo = [&](int file, Lsn sector) {
        while (atFile < file) {
            addPiece(fileSectors[static_cast<std::size_t>(atFile)] - atSector, dataOf(atFile),
                     atSector);
            ++atFile;
            atSector = 0;
        }
        addPiece(sector - atSector, dataOf(atFile), atSector);
        atSector = sector;
    };
    const auto point = [&](int trackNumber, int index, int file, long frames,
                           std::string& why) -> bool {
        const std::string name =
            embedded ? baseName(path) : outline.files[static_cast<std::size_t>(file)].name;
        if (frames < 0 || frames > fileSectors[static_cast<std::size_t>(file)]) {
            why = "INDEX 0" + std::to_string(index) + " of track " + std::to_string(trackNumber) +
                  " lies past the end of " + quoted(name);
            return false;
        }
        if (file < atFile || (file == atFile && frames < atSector)) {
            why = "INDEX 0" + std::to_string(index) + " of track " + std::to_string(trackNumber) +
                  " lies before the track ahead of it";
            return false;
        }
        return true;
    };

    rip.toc_.firstTrack = outline.tracks.front().number;
    rip.toc_.lastTrack = outline.tracks.back().number;
    long previousPostgap = 0;
    for (std::size_t i = 0; i < outline.tracks.size(); ++i) {
        const auto& line = outline.tracks[i];
        const ::Track* track = cd_get_track(cue.get(), static_cast<int>(i) + 1);
        if (!track)
            return fail("libcue cannot read the sheet", false);
        const long index0 = track_get_index(track, 0);
        const long index1 = track_get_index(track, 1);
        long pregap = line.pregap;
        if (i == 0)
            pregap = std::max(0L, pregap - kLeadInPregap);
        std::string why;
        const bool hasIndex0 = line.index0File >= 0 && index0 >= 0;
        if (hasIndex0) {
            if (!point(line.number, 0, line.index0File, index0, why))
                return fail(why, true);
            advanceTo(line.index0File, static_cast<Lsn>(index0));
        }
        if (!point(line.number, 1, line.index1File, index1, why))
            return fail(why, true);
        if (!hasIndex0)
            advanceTo(line.index1File, static_cast<Lsn>(index1));
        addPiece(static_cast<Lsn>(previousPostgap), -1, 0);
        const Lsn pregapStart = disc;
        addPiece(static_cast<Lsn>(pregap), -1, 0);
        advanceTo(line.index1File, static_cast<Lsn>(index1));
        Cdtext* cdtext = track_get_cdtext(track);
        Track entry{line.number, disc, 0, line.mode == "AUDIO", disc - pregapStart};
        entry.preEmphasis = track_is_set_flag(track, FLAG_PRE_EMPHASIS) != 0;
        rip.toc_.tracks.push_back(entry);
        if (cdtext)
            rip.text_[line.number] = TrackText{orEmpty(CueDisc::cdText(PTI_TITLE, cdtext)),
                                               orEmpty(CueDisc::cdText(PTI_PERFORMER, cdtext))};
        previousPostgap = line.postgap;
    }
    advanceTo(static_cast<int>(fileCount) - 1, fileSectors.back());
    addPiece(static_cast<Lsn>(previousPostgap), -1, 0);
    rip.toc_.leadout = disc;

    auto& tracks = rip.toc_.tracks;
    for (std::size_t i = 0; i < tracks.size(); ++i) {
        const Lsn end = i + 1 < tracks.size() ? tracks[i + 1].start : disc;
        tracks[i].length = end - tracks[i].start;
        if (tracks[i].length <= 0)
            return fail("track " + std::to_string(tracks[i].number) + " has no audio", true);
    }
    if (disc > kMaxSectors)
        return fail("the disc would be longer than a disc can be", true);
    if (Cdtext* cdtext = cd_get_cdtext(cue.get()))
        rip.text_[0] = TrackText{orEmpty(CueDisc::cdText(PTI_TITLE, cdtext)),
                                 orEmpty(CueDisc::cdText(PTI_PERFORMER, cdtext))};
    for (auto it = rip.text_.begin(); it != rip.text_.end();)
        it = it->second.title.empty() && it->second.performer.empty() ? rip.text_.erase(it)
                                                                      : std::next(it);
    return rip;
}

bool RipLayout::read(Lsn lsn, int count, std::byte* out) {
    bool ok = true;
    auto piece = std::upper_bound(pieces_.begin(), pieces_.end(), lsn,
                                  [](Lsn at, const Piece& p) { return at < p.start; });
    if (piece != pieces_.begin())
        --piece;
    while (count > 0) {
        while (piece != pieces_.end() && lsn >= piece->start + piece->count)
            ++piece;
        Lsn run = count;
        int file = -1;
        std::int64_t fileSector = 0;
        if (piece != pieces_.end() && lsn >= piece->start) {
            run = std::min(count, piece->start + piece->count - lsn);
            file = piece->file;
            fileSector = piece->fileSector + (lsn - piece->start);
        } else if (piece != pieces_.end()) {
            run = std::min(count, piece->start - lsn);
        } else {
            ok = false; // past the lead-out, as a drive would fail it
        }
        const std::size_t bytes = static_cast<std::size_t>(run) * kSectorBytes;
        if (file < 0) {
            std::memset(out, 0, bytes);
        } else {
            std::int16_t* samples = reinterpret_cast<std::int16_t*>(out);
            ok = sound_[static_cast<std::size_t>(file)].read(
                     fileSector * kSampleFramesPerSector,
                     std::int64_t{run} * kSampleFramesPerSector, samples) &&
                 ok;
        }
        out += bytes;
        lsn += run;
        count -= run;
    }
    return ok;
}

} // namespace cdaudio
