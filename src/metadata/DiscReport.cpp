#include "DiscReport.h"

#include <cstdio>

namespace metadata {

void Report(const char* what, const QString& discId, const QString& why) {
    std::fprintf(stderr, "qmaru: %s for disc %s%s%s\n", what, discId.toLatin1().constData(),
                 why.isEmpty() ? "" : ": ", why.toLocal8Bit().constData());
}

} // namespace metadata
