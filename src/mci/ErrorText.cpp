#include "ErrorText.h"

#include <QCoreApplication>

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

// What the last failure of each kind that names its medium said.
struct OpenFailures {
    cdaudio::Text refused;
    long long defaultDeadline = 0;
    QString unanswered;
    long long namedDeadline = 0;
};

OpenFailures& LastOpenFailures() {
    static OpenFailures failures;
    return failures;
}

std::optional<QString> DeviceText(Error error) {
    const OpenFailures& last = LastOpenFailures();
    switch (error) {
    case MCIERR_CDA_NO_SOUND_SERVER:
        return QStringLiteral("サウンドサーバに接続できません"); // the layer's own, in every locale
    case MCIERR_CDA_OPEN_REFUSED:
        // A driver that failed without a word leaves the code without a text.
        if (last.refused.empty())
            return std::nullopt;
        return Translated(last.refused);
    case MCIERR_CDA_DEFAULT_UNANSWERED:
        return QCoreApplication::translate(
                   "mci", "The CD drive or disc image does not answer (given up after %1 s).")
            .arg(last.defaultDeadline);
    case MCIERR_CDA_NAMED_UNANSWERED:
        return QCoreApplication::translate(
                   "mci", "Cannot open \"%1\": it does not answer (given up after %2 s).")
            .arg(last.unanswered, QString::number(last.namedDeadline));
    default:
        return std::nullopt;
    }
}

} // namespace

std::optional<QString> ErrorText(Error error) {
    if (error < MCIERR_CUSTOM_DRIVER_BASE)
        return StandardText(error);
    return DeviceText(error);
}

QString Translated(const cdaudio::Text& text) {
    if (!text.source())
        return QString::fromStdString(text.words());
    const QString source = QCoreApplication::translate("cdaudio", text.source());
    // One pass, as the driver fills its English in, so an argument's own "%1" stays.
    QString out;
    for (qsizetype i = 0; i < source.size(); ++i) {
        const QChar next = i + 1 < source.size() ? source[i + 1] : QChar();
        const auto index = qsizetype(next.unicode()) - '1';
        if (source[i] == u'%' && index >= 0 && index < 9 && index < qsizetype(text.args().size())) {
            out += Translated(text.args()[std::size_t(index)]);
            ++i;
        } else {
            out += source[i];
        }
    }
    return out;
}

Error OpenRefused(const cdaudio::Text& why) {
    LastOpenFailures().refused = why;
    return MCIERR_CDA_OPEN_REFUSED;
}

Error OpenUnanswered(const QString& element, long long seconds) {
    OpenFailures& last = LastOpenFailures();
    if (element.isEmpty()) {
        last.defaultDeadline = seconds;
        return MCIERR_CDA_DEFAULT_UNANSWERED;
    }
    last.unanswered = element;
    last.namedDeadline = seconds;
    return MCIERR_CDA_NAMED_UNANSWERED;
}

} // namespace mci
