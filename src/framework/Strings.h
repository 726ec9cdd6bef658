#pragma once

#include <QString>

// The framework's own user-visible texts, in one place.
namespace Strings {

inline QString FOpenError(const QString& fileName) {
    return QStringLiteral("ﾌｧｲﾙ %1 は開けません").arg(fileName);
}
inline QString ReadError() {
    return QStringLiteral("ｽﾄﾘｰﾑからの読み込みｴﾗｰ");
}
inline QString InvalidBitmap() {
    return QStringLiteral("ﾋﾞｯﾄﾏｯﾌﾟｲﾒｰｼﾞが不正です");
}
inline QString NoMCIDevice() {
    return QStringLiteral("MCI ﾃﾞﾊﾞｲｽがありません");
}
inline QString PropertyOutOfRange(const QString& className) {
    return QStringLiteral("ﾌﾟﾛﾊﾟﾃｨ %1 の範囲を超えています").arg(className);
}
inline QString CannotShowModal() {
    return QStringLiteral("表示されているｳｨﾝﾄﾞｳをﾓｰﾀﾞﾙにすることはできません");
}
inline QString ResNotFound(const QString& name) {
    return QStringLiteral("%1 ﾘｿｰｽが見つかりません").arg(name);
}

} // namespace Strings
