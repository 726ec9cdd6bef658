#include "DiscReport.h"

#include <QCoreApplication>
#include <cstdio>

namespace metadata {

void Report(const char* what, const QString& discId, const QString& why) {
    const QString said = QCoreApplication::translate("metadata", what);
    const QString line =
        why.isEmpty()
            ? QCoreApplication::translate("metadata", "%1 for disc %2").arg(said, discId)
            : QCoreApplication::translate("metadata", "%1 for disc %2: %3").arg(said, discId, why);
    std::fprintf(stderr, "qmaru: %s\n", line.toLocal8Bit().constData());
}

} // namespace metadata
