#pragma once

#include <initializer_list>
#include <string>
#include <vector>

// Marks a template for lupdate; Qt's own macro, the same where Qt is not seen.
#ifndef QT_TRANSLATE_NOOP
#define QT_TRANSLATE_NOOP(scope, x) x
#endif

namespace cdaudio {

// What the driver reports to a person: an English template, marked with
// QT_TRANSLATE_NOOP("cdaudio", …), whose %1 to %9 stand for its arguments, each a text of its own
// or words shown as they are (a file name, a number, a library's own message). The driver gives
// it in English (english()); where Qt is, each template is translated before it is filled in.
class Text {
public:
    Text() = default;
    // `source` must live for good: a literal.
    Text(const char* source, std::initializer_list<Text> args = {});
    Text(const char* source, std::vector<Text> args);
    static Text asIs(std::string words);

    bool empty() const { return !source_ && words_.empty(); }
    // nullptr for words shown as they are.
    const char* source() const { return source_; }
    const std::string& words() const { return words_; }
    const std::vector<Text>& args() const { return args_; }

    std::string english() const;

private:
    const char* source_ = nullptr;
    std::string words_;
    std::vector<Text> args_;
};

} // namespace cdaudio
