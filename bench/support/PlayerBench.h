#pragma once

#include "BenchRig.h"
#include "DiscImage.h"
#include "PlayerStartUp.h"
#include "SkinFile.h"
#include "forms/Unit1.h"
#include "framework/TMediaPlayer.h"

#include <QDir>
#include <QTest>
#include <cstdio>

// How the player window's benchmarks start, in-process and inside tests/rig/with-rig.
namespace bench {

// Starts the player window on `disc` with a skin in `folder`, as a user would; true once the
// window is shown and the device open, else false with why on stderr, after `name`.
inline bool startPlayerOn(const char* name, const testsupport::DiscImage& disc,
                          const QString& folder) {
    if (!disc.isValid() || !WriteSkin(QDir(folder).filePath(QStringLiteral("skin.bmp")))) {
        std::fprintf(stderr, "%s: %s\n", name, qPrintable(disc.error()));
        return false;
    }
    qputenv("QMARU_CDROM", disc.cuePath().toUtf8());
    StartPlayer(folder);
    if (!QTest::qWaitForWindowExposed(Form1) || Form1->MediaPlayer1->DeviceID() == 0) {
        std::fprintf(stderr, "%s: the player did not come up\n", name);
        return false;
    }
    return true;
}

} // namespace bench
