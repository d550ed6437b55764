#pragma once

#include "NormaliserText.h"
#include "SourceMap.h"
#include "TextNormaliser.h"

namespace msc {

// Reads the numbers of a text for a Chinese voice: every number with its
// sign, percent, currency and unit, the dates and times, and the signs that
// join numbers (ranges, sums, fractions, ratios, dashed phone numbers) become
// Chinese words. Everything else is copied. With a map, it receives where
// each part of the result came from (positions are characters).
Text readNumbers(TextView text, NumberReading reading, SourceMap* map = nullptr);

} // namespace msc
