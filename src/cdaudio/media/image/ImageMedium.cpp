#include "cdaudio/media/image/ImageMedium.h"

#include "cdaudio/media/cdio/CdioCdText.h"
#include "cdaudio/media/cdio/CdioLog.h"
#include "cdaudio/media/cdio/CdioToc.h"

#include <algorithm>
#include <cdio/device.h>
#include <string_view>

namespace cdaudio {

const MediumKind ImageMedium::kKind{"disc image through libcdio", ImageMedium::owns,
                                    ImageMedium::open};

namespace {

constexpr std::size_t kMostTocBytes = std::size_t{1} << 20; // far more than any TOC file

// libcdio's own rule for cdrdao's TOC files (cdio_is_tocfile, without its parse): a name
// ending in "toc" or "TOC", dot or not, after at least one other character.
bool namedAsToc(const std::string& path) {
    const std::string_view name(path);
    return name.size() > 3 && (name.ends_with("toc") || name.ends_with("TOC"));
}

// The first of the files a TOC file names (FILE, AUDIOFILE, DATAFILE) that is there but no
// regular file, read as libcdio reads the names, which it then opens with a blocking open();
// "" where there is none.
std::string namedNonFile(const InputFile& toc) {
    const std::string text = toc.read(kMostTocBytes);
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        if (end == std::string::npos)
            end = text.size();
        std::string_view line(text.data() + at, end - at);
        at = end + 1;
        line = line.substr(0, line.find("//"));
        const std::size_t word = line.find_first_not_of(" \t\r");
        if (word == std::string_view::npos)
            continue;
        const std::size_t wordEnd = std::min(line.find_first_of(" \t\r", word), line.size());
        const std::string_view keyword = line.substr(word, wordEnd - word);
        if (keyword != "FILE" && keyword != "AUDIOFILE" && keyword != "DATAFILE")
            continue;
        // The name: past the one character after the keyword, between quotes or tabs.
        const std::string_view rest = line.substr(std::min(wordEnd + 1, line.size()));
        const std::size_t start = rest.find_first_not_of("\"\t\r");
        if (start == std::string_view::npos)
            continue;
        const std::size_t stop = std::min(rest.find_first_of("\"\t\r", start), rest.size());
        std::string name(rest.substr(start, stop - start));
        if (const InputFile named = InputFile::open(name); named.exists() && !named.isRegular())
            return name;
    }
    return {};
}

} // namespace

driver_id_t ImageMedium::driverOf(const InputFile& file) {
    if (!file.isRegular())
        return DRIVER_UNKNOWN;
    if (namedAsToc(file.path()))
        return DRIVER_CDRDAO;
    CdioLog::install();
    return cdio_is_nrg(file.path().c_str()) ? DRIVER_NRG : DRIVER_UNKNOWN;
}

bool ImageMedium::owns(const InputFile& file) {
    return driverOf(file) != DRIVER_UNKNOWN;
}

std::unique_ptr<Medium> ImageMedium::open(const InputFile& file, Text& error) {
    const std::string& name = file.path();
    const driver_id_t driver = driverOf(file);
    if (const std::string named = driver == DRIVER_CDRDAO ? namedNonFile(file) : std::string();
        !named.empty()) {
        error = Text(QT_TRANSLATE_NOOP("cdaudio", "Cannot open \"%1\" as a disc image: %2."),
                     {Text::asIs(name), notAFile(named)});
        return nullptr;
    }
    CdioLog::clearLast();
    CdioHandle cdio = CdioHandle::open(name, driver);
    if (!cdio) {
        error = CdioHandle::openFailure(name);
        return nullptr;
    }
    Text problem;
    if (!CdioToc::read(cdio.get(), &problem)) {
        const std::string why = CdioLog::last();
        error =
            why.empty()
                ? Text(QT_TRANSLATE_NOOP("cdaudio", "The disc image \"%1\" is damaged: %2."),
                       {Text::asIs(name), problem})
                : Text(QT_TRANSLATE_NOOP("cdaudio", "The disc image \"%1\" is damaged: %2 (%3)."),
                       {Text::asIs(name), problem, Text::asIs(why)});
        return nullptr;
    }
    return std::make_unique<ImageMedium>(name, driver, std::move(cdio));
}

ImageMedium::ImageMedium(std::string path, driver_id_t driver, CdioHandle cdio)
    : path_(std::move(path))
    , driver_(driver)
    , door_({path_})
    , cdio_(std::move(cdio)) {}

std::optional<Toc> ImageMedium::readToc() {
    if (!cdio_ || door_.changed()) {
        // Never reuse a handle across a change of the file: libcdio parsed the old one.
        cdio_.reset();
        const FileIdentity now = door_.first();
        // What is there now may be no image of this kind any more, a FIFO, or name one.
        if (const InputFile file = InputFile::open(path_);
            driverOf(file) == driver_ && (driver_ != DRIVER_CDRDAO || namedNonFile(file).empty()))
            cdio_ = CdioHandle::open(path_, driver_);
        door_.loaded(now);
    }
    auto toc = CdioToc::read(cdio_.get());
    leadout_ = toc ? toc->leadout : 0;
    return toc;
}

DiscText ImageMedium::readCdText() {
    return CdioCdText::read(cdio_.get());
}

bool ImageMedium::readAudio(Lsn lsn, int count, std::byte* out) {
    // libcdio answers a read past the lead-out with success and leaves the rest unwritten.
    if (!cdio_ || count <= 0 || lsn < 0 || lsn + count > leadout_)
        return false;
    return cdio_read_audio_sectors(cdio_.get(), out, lsn, static_cast<uint32_t>(count)) ==
           DRIVER_OP_SUCCESS;
}

bool ImageMedium::eject() {
    // cdio_eject_media() on an image driver frees its internals and a later cdio_destroy()
    // crashes, so the door is ours alone.
    door_.eject();
    return true;
}

} // namespace cdaudio
