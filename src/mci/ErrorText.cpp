#include "ErrorText.h"

#include <array>

namespace mci {

namespace {

// Texts end without a full stop: the error box adds one.
std::optional<QString> StandardText(Error error) {
    switch (error) {
    case MCIERR_INVALID_DEVICE_ID:
        return QStringLiteral("指定されたデバイス ID は開かれていないか、認識されていません");
    case MCIERR_UNRECOGNIZED_COMMAND:
        return QStringLiteral("ドライバはこのコマンドを認識できません");
    case MCIERR_HARDWARE:
        return QStringLiteral("デバイスでハードウェアのエラーが発生しました");
    case MCIERR_INVALID_DEVICE_NAME:
        return QStringLiteral("指定されたデバイスの種類は登録されていません");
    case MCIERR_DEVICE_NOT_READY:
        return QStringLiteral("デバイスの準備ができていません");
    case MCIERR_UNSUPPORTED_FUNCTION:
        return QStringLiteral("このデバイスはその機能をサポートしていません");
    case MCIERR_OUTOFRANGE:
        return QStringLiteral("指定された値が範囲外です");
    case MCIERR_FLAGS_NOT_COMPATIBLE:
        return QStringLiteral("指定されたフラグは同時に使えません");
    case MCIERR_MISSING_PARAMETER:
        return QStringLiteral("コマンドに必要なパラメータがありません");
    case MCIERR_BAD_TIME_FORMAT:
        return QStringLiteral("指定された時間形式は使えません");
    case MCIERR_NO_MEDIA:
        return QStringLiteral("ドライブにディスクがありません");
    default:
        return std::nullopt;
    }
}

constexpr std::size_t kKeptDriverTexts = 16;

struct DriverTexts {
    std::array<QString, kKeptDriverTexts> texts;
    Error next = MCIERR_CUSTOM_DRIVER_BASE;
};

DriverTexts& Driver() {
    static DriverTexts driver;
    return driver;
}

} // namespace

std::optional<QString> ErrorText(Error error) {
    if (error < MCIERR_CUSTOM_DRIVER_BASE)
        return StandardText(error);
    DriverTexts& driver = Driver();
    if (error >= driver.next || driver.next - error > kKeptDriverTexts)
        return std::nullopt;
    // A driver that failed without a word leaves the code without a text.
    const QString& text = driver.texts[error % kKeptDriverTexts];
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

Error RegisterDriverError(const QString& text) {
    DriverTexts& driver = Driver();
    const Error code = driver.next++;
    if (driver.next == 0)
        driver.next = MCIERR_CUSTOM_DRIVER_BASE;
    driver.texts[code % kKeptDriverTexts] = text;
    return code;
}

} // namespace mci
