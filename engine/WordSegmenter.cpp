/*
 * Cuts a run of Chinese characters into words by dynamic programming from the end of the run
 * backward. For each start, every word that a lexicon holds is scored and added to the best score
 * already found for the rest. A forward walk then reads off the chosen word lengths.
 */
#include "WordSegmenter.h"

#include <cmath>
#include <limits>

#include "MandarinLexicon.h"
#include "UserLexicon.h"
#include "Utf8.h"

namespace msc {

std::vector<std::size_t> segmentWords(const std::u32string& simplified, const std::u32string& original,
                                      const MandarinLexicon& lexicon, const UserLexicon* user)
{
    const std::size_t n = simplified.size();
    // best[i]: the log probability of the best cut of the characters from i on; length[i]: its first word.
    std::vector<double> best(n + 1, 0.0);
    std::vector<std::size_t> length(n + 1, 1);
    // A character found in neither lexicon scores as if its weight were 1.
    const double unknown = -lexicon.logTotal();
    // Runs backward because best[i] needs best[j + 1] for every j from i on.
    for (std::size_t i = n; i-- > 0;) {
        best[i] = -std::numeric_limits<double>::infinity();
        std::string key, userKey;
        bool inLexicon = true, inUser = user != nullptr;
        // The inner loop stops once neither lexicon can hold a longer word; j == i ensures the
        // single character is always scored, so every best[i] becomes finite.
        for (std::size_t j = i; j < n && (inLexicon || inUser || j == i); ++j) {
            appendUtf8(key, simplified[j]);
            appendUtf8(userKey, original[j]);
            const std::size_t size = j + 1 - i;
            double score = -std::numeric_limits<double>::infinity();
            // Both the written and the simplified form are looked up in the user's lexicon.
            if (inUser && (user->find(userKey) || user->find(key)))
                score = 0; // certain
            else if (const auto entry = inLexicon ? lexicon.find(key) : std::nullopt)
                score = std::log(static_cast<double>(entry->weight)) - lexicon.logTotal();
            else if (size == 1)
                score = unknown;
            // Equal scores go to the longer word.
            if (score > -std::numeric_limits<double>::infinity() && score + best[j + 1] >= best[i]) {
                best[i] = score + best[j + 1];
                length[i] = size;
            }
            // Updated after scoring, so a longer key is built only while some entry still
            // continues it.
            inLexicon = inLexicon && lexicon.extends(key);
            inUser = inUser && (user->extends(userKey) || user->extends(key));
        }
    }
    std::vector<std::size_t> words;
    // Every length is at least 1, so the walk ends; an empty run gives no words.
    for (std::size_t i = 0; i < n; i += length[i])
        words.push_back(length[i]);
    return words;
}

} // namespace msc
