// SPDX-License-Identifier: MIT
#include "Mimicore/Lorem.h"

#include "Mimicore/TextCase.h"

namespace mimicore {

std::string Faker::Lorem::word() const {
    return valueForKey("lorem.words");
}

std::string Faker::Lorem::words(long long count) const {
    std::string text;
    for (long long i = 0; i < count; ++i) {
        if (i > 0)
            text.push_back(' ');
        text += valueForKey("lorem.words");
    }
    return text;
}

std::string Faker::Lorem::sentence(long long wordCount) const {
    return capitalizedFirst(words(wordCount) + ".");
}

std::string Faker::Lorem::sentences(long long count) const {
    std::string text;
    for (long long i = 0; i < count; ++i) {
        if (i > 0)
            text.push_back(' ');
        text += sentence(4);
    }
    return text;
}

std::string Faker::Lorem::paragraph(long long sentenceCount) const {
    return sentences(sentenceCount);
}

std::string Faker::Lorem::paragraphs(long long count) const {
    std::string text;
    for (long long i = 0; i < count; ++i) {
        if (i > 0)
            text.push_back('\n');
        text += sentences(3);
    }
    return text;
}

std::string Faker::Lorem::character() const {
    return randomLetters(random(), 1);
}
std::string Faker::Lorem::characters(long long count) const {
    return randomLetters(random(), count);
}

} // namespace mimicore
