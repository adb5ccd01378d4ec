// SPDX-License-Identifier: MIT
#pragma once

#include "Mimicore/TextBuffer.h"

#include <string>
#include <utility>

namespace mimicore {

// The returning form of a generator's text operation, made from its appending form: the text that
// (generator.*append)(arguments..., text) appends to an empty text.
template <typename Generator, typename... Parameters, typename... Arguments>
std::string made(const Generator& generator, void (Generator::*append)(Parameters...) const,
                 Arguments&&... arguments) {
    TextBuffer text;
    (generator.*append)(std::forward<Arguments>(arguments)..., text);
    return text.str();
}

} // namespace mimicore
