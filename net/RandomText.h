#pragma once

#include <string>

enum class RandomKind {
    Digits = 1,           // decimal digits, the first never "0"
    Capitals = 2,         // "A" to "Z"
    LettersAndDigits = 3, // letters of either case and digits
};

// length random characters, each drawn uniformly. A kind value above 3 is Digits, one below
// 1 is LettersAndDigits. Safe to call from any thread.
std::string RandomText(RandomKind kind = RandomKind::LettersAndDigits, int length = 6);
