#pragma once

#include "ShellApi.h"

#include <QStringList>

// What a drop handle holds: the files let go on a window, and where.
struct DropFiles {
    QStringList files;
    TPoint point;
};
