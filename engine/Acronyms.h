#pragma once

#include "NormaliserText.h"

namespace msc {

// Whether a word of two to four capitals in Chinese text is said letter by
// letter: VIP, APP, WHO, ICU, which the English voice would read as words.
// Acronyms said as words (NASA, WIFI) and a few English words often written
// in capitals (LOVE, TOP) stay words.
bool spelledOut(TextView word);

} // namespace msc
