/*
 * Strict UTF-8 to GBK first; an empty result from non-empty input triggers the lossy conversion.
 */
#include "online/AnswerText.h"

#include "net/CodePages.h"

std::string answerText(const std::string& utf8Bytes)
{
    std::string text = Utf8ToGbk(utf8Bytes);
    if (text.empty() && !utf8Bytes.empty())
        text = Utf8BytesToGbk(utf8Bytes);
    return text;
}
