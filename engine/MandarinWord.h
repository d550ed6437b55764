#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace msc {

// One word of a Chinese run as the reading layer sees it.
struct MandarinWord {
    std::size_t from = 0, to = 0;       // its bytes in the text read, so audio can be traced back
    std::size_t run = 0;                // words of one run of Chinese characters are neighbours
    std::u32string chars;               // simplified characters
    std::vector<std::string> syllables; // one per character: "hang2", or the character itself when unknown
    bool user = false;                  // from the user's lexicon: read as written there
};

} // namespace msc
