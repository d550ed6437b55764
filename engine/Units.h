#pragma once

#include <optional>

#include "NormaliserText.h"

// The words and signs that make a number a quantity.
namespace msc {

struct Unit {
    TextView written;
    TextView read;
};

// A measure word or unit character after a number: 个, 元, 天, 米 ...
bool isMeasureWord(char32_t c);
// Those before which 2 is read 两: 两个, 两天, 两米 (not 二月, 二号, 二楼).
bool takesLiang(char32_t c);

// The currency sign written at pos ($, ¥, €, £, ₩), read after the amount.
std::optional<Unit> currencyAt(TextView text, std::size_t pos);
// The unit written at pos, spaces before it allowed: a Latin symbol matched
// as a whole word, case exact (km, kg, MB, km/h), or a sign (℃, °, ㎡).
// end receives where it stops.
std::optional<Unit> unitAt(TextView text, std::size_t pos, std::size_t& end);

} // namespace msc
