// libFuzzer target: arbitrary bytes as "skin.bmp", loaded the way the player loads its skin.
// The loader may only raise its three errors or give a picture of sensible size.
#include "framework/Exception.h"
#include "framework/TPicture.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

// Kept until the process ends: destroying them from an exit handler, after libFuzzer's last
// run, crashes inside Qt.
QApplication* app = nullptr;
QTemporaryDir* folder = nullptr;

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "fuzz_skin: %s\n", what);
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    // QPixmap needs a GUI application; no display is wanted.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    app = new QApplication(*argc, *argv);
    folder = new QTemporaryDir();
    if (!folder->isValid())
        fail("no temporary folder");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString path = folder->filePath(QStringLiteral("skin.bmp"));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            fail("cannot write skin.bmp");
        if (file.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size)) !=
            static_cast<qint64>(size))
            fail("short write of skin.bmp");
    }

    TPicture picture;
    try {
        picture.LoadFromFile(path);
    } catch (const EFOpenError&) {
        fail("EFOpenError for a readable file");
    } catch (const EReadError&) {
        if (size >= 14)
            fail("EReadError for a file holding a whole file header");
        return 0;
    } catch (const EInvalidGraphic&) {
        return 0;
    }
    // Anything else thrown escapes to libFuzzer, which reports it as a crash.
    if (size == 0) {
        if (!picture.Empty())
            fail("an empty file gave a picture");
        return 0;
    }
    if (picture.Empty() || picture.IsIcon())
        fail("a bitmap loaded without error but gave no bitmap");
    if (picture.Width() < 1 || picture.Width() > 16384 || picture.Height() < 1 ||
        picture.Height() > 16384)
        fail("a bitmap of impossible size");
    return 0;
}
