#pragma once

#include <string>
#include <string_view>

#include "SessionParams.h"
#include "SourceMap.h"

namespace msc {

// Decodes the text bytes to UTF-8 into utf8; returns an MscError code.
// NUL characters become spaces (the speech back end stops at a NUL) and a
// leading byte order mark is dropped. AUTO takes GB18030 unless the bytes read
// better as UTF-8. With a map, it receives where each character of utf8 came
// from in bytes.
int decodeText(std::string_view bytes, TextEncoding encoding, std::string& utf8, SourceMap* map = nullptr);

// What AUTO reads the bytes as: Utf8 or Gb18030.
TextEncoding autoEncoding(std::string_view bytes);

} // namespace msc
