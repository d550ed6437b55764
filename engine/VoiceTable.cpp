/*
 * Holds a fixed table of voice profiles, looked up by voice code. Each entry names the script of
 * its language, the espeak-ng voices for Chinese runs and for Latin runs, one variant for both,
 * and pitch, range, rate and volume settings. findVoice scans the table for an exact code.
 * allVoices exposes the whole table. Both return views into a static array, so the pointers stay
 * valid for the life of the program.
 */
#include "VoiceTable.h"

#include <algorithm>
#include <array>

namespace msc {

namespace {

// espeak-ng 1.51: plain "cmn" spells Chinese characters out in English, so the
// Mandarin side is "cmn-latn-pinyin"; its Latin letters would be read as
// pinyin, which is why Latin runs go to an English voice of the same variant.
constexpr std::string_view kMandarin = kPinyinVoice;
// Used by the two dialect entries, each paired with the British English voice for Latin runs.
constexpr std::string_view kCantonese = "yue";
constexpr std::string_view kAmerican = "en-us";
constexpr std::string_view kBritish = "en"; // espeak-ng names British English plain "en"

// Fields in VoiceProfile order: code, primary, hanVoice, latinVoice, variant, pitch, range, rate,
// volume. The English voices keep kMandarin as hanVoice so that Chinese characters in their texts
// are still read. Several entries share a variant (zac four times) and differ only in the numbers.
// The size 36 must match the entries: any extra element would hold an empty code.
constexpr std::array<VoiceProfile, 36> kVoices{{
    // Chinese voices
    {"xiaoyan", Script::Han, kMandarin, kAmerican, "f3", 56, 50, 175, 111},
    {"xiaoqi", Script::Han, kMandarin, kAmerican, "f2", 66, 55, 178, 86},
    {"aisxping", Script::Han, kMandarin, kAmerican, "f1", 55, 50, 175, 92},
    {"aisjinger", Script::Han, kMandarin, kAmerican, "f4", 46, 45, 179, 96},
    {"yefang", Script::Han, kMandarin, kAmerican, "f5", 84, 55, 176, 93},
    {"aisxmeng", Script::Han, kMandarin, kAmerican, "steph", 78, 50, 173, 94},
    {"aismengchun", Script::Han, kMandarin, kAmerican, "steph2", 93, 60, 172, 48},
    {"ziqi", Script::Han, kMandarin, kAmerican, "steph3", 71, 45, 173, 51},
    {"jiajia", Script::Han, kMandarin, kAmerican, "Andrea", 93, 50, 100, 47},
    {"aisxa", Script::Han, kMandarin, kAmerican, "Alicia", 89, 55, 195, 110},
    {"aisjying", Script::Han, kMandarin, kAmerican, "belinda", 44, 40, 167, 114},
    {"aisxchun", Script::Han, kMandarin, kAmerican, "m1", 52, 40, 169, 127},
    {"vixf", Script::Han, kMandarin, kAmerican, "m3", 40, 50, 172, 115},
    {"aisjiuxu", Script::Han, kMandarin, kAmerican, "m2", 51, 55, 177, 137},
    {"aisduoxu", Script::Han, kMandarin, kAmerican, "m6", 61, 50, 173, 103},
    {"xiaoyu", Script::Han, kMandarin, kAmerican, "m7", 72, 50, 174, 87},
    {"niyang", Script::Han, kMandarin, kAmerican, "Andy", 81, 55, 182, 62},
    {"vils", Script::Han, kMandarin, kAmerican, "m4", 43, 40, 171, 120},
    {"aisbabyxu", Script::Han, kMandarin, kAmerican, "zac", 74, 70, 185, 52},
    {"vinn", Script::Han, kMandarin, kAmerican, "zac", 84, 75, 188, 47},
    {"aisxxin", Script::Han, kMandarin, kAmerican, "zac", 86, 80, 190, 45},
    {"xiaowanzi", Script::Han, kMandarin, kAmerican, "anika", 95, 80, 109, 86},
    {"aisduck", Script::Han, kMandarin, kAmerican, "zac", 100, 90, 192, 45},
    // English voices
    {"Catherine", Script::Latin, kMandarin, kBritish, "f5", 55, 50, 175, 112},
    {"vimary", Script::Latin, kMandarin, kAmerican, "f4", 81, 55, 178, 81},
    {"henry", Script::Latin, kMandarin, kBritish, "m3", 53, 50, 173, 114},
    {"aisjohn", Script::Latin, kMandarin, kAmerican, "m1", 74, 45, 173, 115},
    {"aisTom", Script::Latin, kMandarin, kAmerican, "m7", 78, 55, 174, 87},
    // Dialect voices: Cantonese where espeak-ng has it, Mandarin for the rest
    {"vixm", Script::Han, kCantonese, kBritish, "f2", 53, 55, 153, 96},
    {"vixl", Script::Han, kMandarin, kAmerican, "linda", 59, 60, 176, 84},
    {"vixr", Script::Han, kMandarin, kAmerican, "aunty", 59, 55, 177, 81},
    {"vixyun", Script::Han, kMandarin, kAmerican, "f1", 63, 65, 177, 89},
    {"vixying", Script::Han, kMandarin, kAmerican, "f5", 37, 50, 180, 96},
    {"vixk", Script::Han, kMandarin, kAmerican, "m5", 45, 55, 176, 133},
    {"vixqa", Script::Han, kMandarin, kAmerican, "m8", 78, 60, 175, 153},
    {"aisdalong", Script::Han, kCantonese, kBritish, "m2", 67, 50, 153, 130},
}};

} // namespace

const VoiceProfile* findVoice(std::string_view code)
{
    // Exact comparison, letter case included; the first entry with the code wins.
    const auto it = std::find_if(kVoices.begin(), kVoices.end(), [&](const VoiceProfile& v) { return v.code == code; });
    return it == kVoices.end() ? nullptr : &*it;
}

std::span<const VoiceProfile> allVoices()
{
    // A span over the static array, all 36 entries in table order.
    return kVoices;
}

} // namespace msc
