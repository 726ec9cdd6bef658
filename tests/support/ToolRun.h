#pragma once

#include <QString>
#include <QStringList>

namespace testsupport {

// Runs `program` with `args` and returns what it printed on stdout, trimmed, or "<timeout>" if
// it has not ended within ten seconds (it is killed then). `exitCode`, if given, gets its code.
QString runTool(const QString& program, const QStringList& args, int* exitCode = nullptr);

// playerctl on the program's MPRIS player ("-p qmaru").
QString playerctl(const QStringList& args);

} // namespace testsupport
