#include "RipOptions.h"

#include <charconv>

namespace mkdisc {
namespace {

template <typename Number> bool parseList(std::string_view text, std::vector<Number>& out) {
    while (!text.empty()) {
        const auto comma = text.find(',');
        const std::string_view item = text.substr(0, comma);
        Number value{};
        const auto [ptr, ec] = std::from_chars(item.data(), item.data() + item.size(), value);
        if (item.empty() || ec != std::errc{} || ptr != item.data() + item.size() || value <= 0)
            return false;
        out.push_back(value);
        text = comma == std::string_view::npos ? std::string_view() : text.substr(comma + 1);
    }
    return !out.empty();
}

} // namespace

const char* ripUsage() {
    return "  --rip          one|per-track: write a rip (a sheet and FLAC/WAV files) instead\n"
           "  --rip-format   flac|wav (default flac)\n"
           "  --rip-pregaps  index|command: pregaps as INDEX 00 audio (at the end of the\n"
           "                 previous file for per-track rips) or as PREGAP lines\n"
           "  --first-track  the disc's first track number (default 1)\n"
           "  --pre-emphasis N[,N...]: tracks given FLAGS PRE\n"
           "  --tones        HZ[,HZ...]: the tones of tracks 1, 2, ... in their order\n"
           "  --rip-embed    comment|block|both: with --rip one, the sheet goes into the FLAC\n"
           "                 as its CUESHEET comment, CUESHEET block or both; no .cue\n"
           "  --rip-embed-sheet FILE: that file's bytes as the CUESHEET comment instead\n"
           "  --rip-rate     HZ: the rate the files' headers give (the samples stay the same)\n";
}

bool takeRipOption(std::string_view option, std::string_view value, RipOptions& rip,
                   std::string& error) {
    const std::string name(option);
    if (option == "--rip") {
        if (value == "one")
            rip.files = RipOptions::Files::One;
        else if (value == "per-track")
            rip.files = RipOptions::Files::PerTrack;
        else
            error = name + ": one or per-track";
    } else if (option == "--rip-format") {
        if (value == "flac" || value == "wav")
            rip.format = value;
        else
            error = name + ": flac or wav";
    } else if (option == "--rip-pregaps") {
        if (value == "index" || value == "command")
            rip.pregapCommands = value == "command";
        else
            error = name + ": index or command";
    } else if (option == "--first-track") {
        std::vector<int> first;
        if (!parseList(value, first) || first.size() != 1 || first[0] > 99)
            error = name + ": a track number from 1 to 99";
        else
            rip.firstTrack = first[0];
    } else if (option == "--pre-emphasis") {
        std::vector<int> tracks;
        if (!parseList(value, tracks))
            error = name + ": track numbers, e.g. 2,3";
        rip.preEmphasis.insert(tracks.begin(), tracks.end());
    } else if (option == "--rip-embed") {
        if (value == "comment")
            rip.embed = RipOptions::Embed::Comment;
        else if (value == "block")
            rip.embed = RipOptions::Embed::Block;
        else if (value == "both")
            rip.embed = RipOptions::Embed::Both;
        else
            error = name + ": comment, block or both";
    } else if (option == "--rip-embed-sheet") {
        rip.embeddedSheet = value;
    } else if (option == "--rip-rate") {
        std::vector<int> rate;
        if (!parseList(value, rate) || rate.size() != 1 || rate[0] > 384000)
            error = name + ": a sample rate in Hz";
        else
            rip.rate = rate[0];
    } else if (option == "--tones") {
        if (!parseList(value, rip.tones))
            error = name + ": frequencies in Hz, e.g. 1000,5000";
    } else {
        return false;
    }
    return true;
}

} // namespace mkdisc
