#include "Acronyms.h"

#include <algorithm>
#include <array>

namespace msc {

namespace {

// Acronyms said as words, and English words often written in capitals.
constexpr std::array<TextView, 23> kWords{
    U"NASA", U"NATO", U"FIFA", U"APEC", U"OPEC", U"WIFI", U"SARS", U"IKEA", U"LEGO", U"OPPO", U"VIVO", U"NO",
    U"YES",  U"LOVE", U"GOOD", U"COOL", U"HIGH", U"SHOW", U"BOSS", U"FREE", U"HOT",  U"NEW",  U"TOP",
};

} // namespace

bool spelledOut(TextView word)
{
    return word.size() >= 2 && word.size() <= 4 && std::ranges::all_of(word, isUpper)
        && std::ranges::find(kWords, word) == kWords.end();
}

} // namespace msc
