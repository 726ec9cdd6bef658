#include "CueSheet.h"

#include "Frames.h"

#include <cstdio>

namespace mkdisc {

namespace {

void appendText(std::string& out, const char* indent, const CdText& text, int track) {
    if (const auto it = text.titles.find(track); it != text.titles.end())
        out += std::string(indent) + "TITLE \"" + it->second + "\"\n";
    if (const auto it = text.performers.find(track); it != text.performers.end())
        out += std::string(indent) + "PERFORMER \"" + it->second + "\"\n";
}

} // namespace

std::string cueSheet(const std::string& binName, const std::vector<TrackSpan>& spans,
                     const CdText& text) {
    std::string out;
    appendText(out, "", text, 0);
    out += "FILE \"" + binName + "\" BINARY\n";
    for (const auto& span : spans) {
        char header[48];
        std::snprintf(header, sizeof header, "  TRACK %02d %s\n", span.number,
                      span.audio ? "AUDIO" : "MODE1/2352");
        out += header;
        appendText(out, "    ", text, span.number);
        if (span.pregapStart != span.start)
            out += "    INDEX 00 " + toMsf(span.pregapStart) + "\n";
        out += "    INDEX 01 " + toMsf(span.start) + "\n";
    }
    return out;
}

} // namespace mkdisc
