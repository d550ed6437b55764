#pragma once

#include <string>

// The services answer in UTF-8 and their answers are searched as GBK text: UTF-8 to GB18030, or,
// when the bytes are not valid UTF-8, through UTF-16 to GBK with "?" for what does not convert,
// rather than losing the whole answer.
std::string answerText(const std::string& utf8Bytes);
