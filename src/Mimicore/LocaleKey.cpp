// SPDX-License-Identifier: MIT
#include "Mimicore/LocaleKey.h"

namespace mimicore {

// The subject is the text before the first dot, or the whole key when there is no dot:
// "Address.City" gives "address".
LocaleKey::LocaleKey(std::string_view key) : m_key(key), m_subject(key.substr(0, key.find('.'))) {
    for (char& c : m_subject)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
}

} // namespace mimicore
