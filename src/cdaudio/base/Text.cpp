#include "cdaudio/base/Text.h"

namespace cdaudio {

Text::Text(const char* source, std::initializer_list<Text> args)
    : source_(source)
    , args_(args) {}

Text::Text(const char* source, std::vector<Text> args)
    : source_(source)
    , args_(std::move(args)) {}

Text Text::asIs(std::string words) {
    Text text;
    text.words_ = std::move(words);
    return text;
}

std::string Text::english() const {
    if (!source_)
        return words_;
    // One pass, so an argument's own "%1" stays as it is.
    std::string out;
    for (const char* c = source_; *c; ++c) {
        const std::size_t index = c[1] >= '1' && c[1] <= '9' ? std::size_t(c[1] - '1') : 0;
        if (c[0] == '%' && c[1] >= '1' && c[1] <= '9' && index < args_.size()) {
            out += args_[index].english();
            ++c;
        } else {
            out += *c;
        }
    }
    return out;
}

} // namespace cdaudio
