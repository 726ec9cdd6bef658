// qmaru-mkdisc: writes a .cue/.bin disc image whose track n is a sine tone of 300 + 100*n Hz,
// so that a test listening to the sound server can tell which track plays.

#include "BinWriter.h"
#include "CdText.h"
#include "CueSheet.h"
#include "DiscLayout.h"
#include "Options.h"

#include <cstdio>
#include <fstream>
#include <string>

namespace {

std::string binPathFor(const std::string& cuePath) {
    const auto slash = cuePath.rfind('/');
    const auto dot = cuePath.rfind('.');
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash))
        return cuePath.substr(0, dot) + ".bin";
    return cuePath + ".bin";
}

std::string baseName(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

int fail(const std::string& message, int code) {
    std::fprintf(stderr, "qmaru-mkdisc: %s\n", message.c_str());
    return code;
}

} // namespace

int main(int argc, char** argv) {
    using namespace mkdisc;

    if (argc == 2 && (std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h")) {
        std::fputs(usage(), stdout);
        return 0;
    }
    Options options;
    std::string error;
    if (!parseOptions(argc, argv, options, error)) {
        std::fprintf(stderr, "qmaru-mkdisc: %s\n%s", error.c_str(), usage());
        return 2;
    }
    const auto spans = layOutDisc(options);

    CdText text;
    if (!options.cdTextPath.empty() &&
        !readCdText(options.cdTextPath, static_cast<int>(spans.size()), text, error))
        return fail(error, 2);

    const auto binPath = binPathFor(options.cuePath);
    if (!BinWriter(spans).write(binPath, error))
        return fail(error, 1);

    std::ofstream cue(options.cuePath, std::ios::binary | std::ios::trunc);
    cue << cueSheet(baseName(binPath), spans, text);
    cue.close();
    if (!cue)
        return fail(options.cuePath + ": cannot write", 1);
    return 0;
}
