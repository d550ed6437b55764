/*
 * Turns the program's arguments into CommandLineOptions. ChooseFace first decides between the
 * window and the command line. ParseCommandLine walks the arguments and looks up each option in
 * kOptions. It takes the option's value from "=…", from the text attached after a short name, or
 * from the next argument, and hands it to Parser::take, which checks it and stores it. Words that
 * are not options are collected and checked once all options are read. Parsing stops at the first
 * error. CommandLineSynthesisSettings maps the parsed indexes onto the session settings, with GBK
 * display texts.
 */
#include "cli/CommandLineOptions.h"

#include "platform/AsciiText.h"
#include "platform/TextCodec.h"
#include "speech/AudioFileEncoder.h"
#include "speech/OptionVocabulary.h"
#include "speech/VoiceTables.h"

#include <sys/stat.h>

#include <array>
#include <functional>
#include <span>
#include <string_view>

namespace {

enum class Takes { Nothing, Value };

struct Option {
    char shortName; // 0 for none
    std::string_view longName;
    Takes takes;
};

// The one table both lookups search. An option that takes a value uses the next argument when none
// is attached.
constexpr std::array<Option, 12> kOptions{{
    {'f', "file", Takes::Value},
    {'o', "output", Takes::Value},
    {'v', "voice", Takes::Value},
    {'s', "speed", Takes::Value},
    {0, "volume", Takes::Value},
    {0, "numbers", Takes::Value},
    {0, "background", Takes::Value},
    {0, "encoding", Takes::Value},
    {0, "pinyin", Takes::Nothing},
    {0, "list-voices", Takes::Nothing},
    {'h', "help", Takes::Nothing},
    {0, "version", Takes::Nothing},
}};

// A whole number of decimal digits within the range, or nullopt.
std::optional<int> number(std::string_view text, int last)
{
    // More than three digits are refused before any arithmetic, so the value stays small. "007"
    // gives 7, while "-1" and "1000" give nullopt.
    if (text.empty() || text.size() > 3)
        return std::nullopt;
    int value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value <= last ? std::optional<int>(value) : std::nullopt;
}

// An index of a list, given as its number or as its item's text.
template <std::size_t N>
std::optional<int> listChoice(std::string_view text, const std::array<std::string_view, N>& items)
{
    // Exact item text is tried before digits. For a five-item list, "4" gives 4 and "5" gives
    // nullopt, because last is N-1.
    for (std::size_t i = 0; i < N; ++i)
        if (text == items[i])
            return static_cast<int>(i);
    return number(text, static_cast<int>(N) - 1);
}

template <std::size_t N>
std::string itemsText(const std::array<std::string_view, N>& items)
{
    std::string out;
    for (std::size_t i = 0; i < N; ++i)
        out += (i ? "、" : "") + std::to_string(i) + " " + std::string(items[i]);
    return out;
}

std::optional<InputEncoding> encodingNamed(std::string_view name)
{
    // ASCII case is ignored, and several spellings map to each encoding.
    const std::string lower = lowerAscii(name);
    if (lower == "utf-8" || lower == "utf8")
        return InputEncoding::Utf8;
    if (lower == "utf-16" || lower == "utf16")
        return InputEncoding::Utf16;
    if (lower == "utf-16le" || lower == "utf16le")
        return InputEncoding::Utf16Le;
    if (lower == "utf-16be" || lower == "utf16be")
        return InputEncoding::Utf16Be;
    if (lower == "gbk" || lower == "gb2312" || lower == "cp936")
        return InputEncoding::Gbk;
    if (lower == "gb18030")
        return InputEncoding::Gb18030;
    if (lower == "big5")
        return InputEncoding::Big5;
    return std::nullopt;
}

// The voice a name gives: a voice code (letter case aside), a voice's name, or its whole display text.
bool findVoice(std::string_view name, CommandLineOptions& options)
{
    // Types are searched from 0 through kMultiLanguageEngine inclusive, and the first match wins.
    // A name shared by two types therefore gives the lower type.
    for (int type = 0; type <= kMultiLanguageEngine; ++type) {
        const std::vector<VoiceEntry> voices = VoicesOfEngineType(type);
        for (std::size_t i = 0; i < voices.size(); ++i) {
            const std::string shown = utf8(voices[i].displayText);
            // The display text up to its first ASCII '(' is the plain name, e.g. "Name(code)"
            // gives "Name". With no '(' the whole text is used.
            const std::string_view plainName = std::string_view(shown).substr(0, shown.find('('));
            if (equalsNoCase(name, voices[i].voiceCode) || name == shown || name == plainName) {
                options.engineType = type;
                options.voiceIndex = static_cast<int>(i);
                return true;
            }
        }
    }
    return false;
}

class Parser {
public:
    explicit Parser(CommandLineOptions& options) : options_(options) {}

    // The reason the option's value is refused, empty when taken.
    std::string take(const Option& option, std::string_view value)
    {
        using namespace OptionVocabulary;
        // The name used in the value errors that pick() builds.
        const std::string shown = option.longName == "speed" ? "-s/--speed" : "--" + std::string(option.longName);
        if (option.longName == "file") {
            // A second -f is refused. A repeated -o, -v or setting simply replaces the earlier
            // value.
            if (options_.file)
                return "只能给一个 -f/--file";
            options_.file = std::filesystem::path(value);
        } else if (option.longName == "output") {
            // The extension is checked here, so an unknown file type is a usage error before any
            // text is read.
            if (!AudioFileFormatFor(std::filesystem::path(value)))
                return "不认识的输出文件类型：" + std::string(value) + "（可用 .wav .mp3 .ogg .opus .flac）";
            options_.output = std::filesystem::path(value);
        } else if (option.longName == "voice") {
            if (!findVoice(value, options_))
                return "没有这个发音人：" + std::string(value) + "（langque --list-voices 列出全部）";
        } else if (option.longName == "speed") {
            return pick(listChoice(value, kSpeeds), options_.speed, shown, value, itemsText(kSpeeds));
        } else if (option.longName == "volume") {
            return pick(listChoice(value, kVolumes), options_.volume, shown, value, itemsText(kVolumes));
        } else if (option.longName == "numbers") {
            return pick(listChoice(value, kNumberReadings), options_.numberReading, shown, value,
                        itemsText(kNumberReadings));
        } else if (option.longName == "background") {
            // Besides digits, the literal "无" stands for 0. kBackgroundSounds is the highest
            // number accepted.
            const std::optional<int> choice = value == "无" ? 0 : number(value, kBackgroundSounds);
            return pick(choice, options_.backgroundSound, shown, value, "0（无）到 11");
        } else if (option.longName == "encoding") {
            // A failed lookup leaves the field empty, and that empty field is what triggers the
            // error.
            options_.encoding = encodingNamed(value);
            if (!options_.encoding)
                return "不认识的编码：" + std::string(value)
                    + "（可用 utf-8、utf-16、utf-16le、utf-16be、gbk、gb18030、big5）";
        } else {
            // Only options that take no value reach here: pinyin, list-voices, help and version.
            setAction(option.longName);
        }
        return {};
    }

private:
    // The field is written only when the choice is valid, so a refused value leaves the default in
    // place.
    static std::string pick(std::optional<int> choice, int& field, const std::string& shown, std::string_view value,
                            const std::string& allowed)
    {
        if (!choice)
            return shown + " 的值不对：" + std::string(value) + "（可用 " + allowed + "）";
        field = *choice;
        return {};
    }

    // The strongest action asked for wins: help, then the version, then the voice list, then the reading.
    void setAction(std::string_view name)
    {
        using Action = CommandLineOptions::Action;
        const Action asked = name == "help" ? Action::Help
            : name == "version"             ? Action::Version
            : name == "list-voices"         ? Action::ListVoices
                                            : Action::Pinyin;
        // Speak ranks 0, so any flag overrides it. With "--pinyin --help" or "--help --pinyin",
        // Help wins either way.
        const auto rank = [](Action action) {
            switch (action) {
            case Action::Help:
                return 4;
            case Action::Version:
                return 3;
            case Action::ListVoices:
                return 2;
            case Action::Pinyin:
                return 1;
            case Action::Speak:
                break;
            }
            return 0;
        };
        if (rank(asked) > rank(options_.action))
            options_.action = asked;
    }

    CommandLineOptions& options_;
};

const Option* byLongName(std::string_view name)
{
    for (const Option& option : kOptions)
        if (option.longName == name)
            return &option;
    return nullptr;
}

const Option* byShortName(char name)
{
    // The 0 check keeps options with no short form from matching a NUL character.
    for (const Option& option : kOptions)
        if (option.shortName != 0 && option.shortName == name)
            return &option;
    return nullptr;
}

} // namespace

ProgramFace ChooseFace(const std::vector<std::string>& arguments)
{
    // No arguments at all open the plain window.
    if (arguments.empty())
        return ProgramFace::Window;
    struct stat status {};
    // Only a lone argument that does not start with '-' and names a regular file (following links)
    // opens the window. A missing path or a directory is read as text instead, and "-- name" is
    // two arguments, so it reaches the command line.
    if (arguments.size() == 1 && !arguments[0].empty() && arguments[0][0] != '-'
        && ::stat(arguments[0].c_str(), &status) == 0 && S_ISREG(status.st_mode))
        return ProgramFace::WindowWithFile;
    return ProgramFace::CommandLine;
}

ParsedCommandLine ParseCommandLine(const std::vector<std::string>& arguments)
{
    ParsedCommandLine parsed;
    Parser parser(parsed.options);
    std::vector<std::string> texts;
    bool optionsEnded = false;
    // parsed.ok() in the condition ends the loop at the first refused value.
    for (std::size_t i = 0; i < arguments.size() && parsed.ok(); ++i) {
        const std::string& argument = arguments[i];
        // Plain words, a lone "-", and everything after "--" are texts.
        if (optionsEnded || argument.size() < 2 || argument[0] != '-') {
            texts.push_back(argument);
            continue;
        }
        if (argument == "--") {
            optionsEnded = true;
            continue;
        }
        const Option* option = nullptr;
        std::optional<std::string> value;
        std::string shown = argument;
        if (argument.starts_with("--")) {
            const std::size_t equals = argument.find('=');
            // "--speed=3" gives the name "speed" with the value "3". "--pinyin" gives a name with
            // no value, and "--=x" gives an empty name, which is unknown.
            const std::string name = argument.substr(2, equals == std::string::npos ? std::string::npos : equals - 2);
            shown = "--" + name;
            option = byLongName(name);
            if (equals != std::string::npos)
                value = argument.substr(equals + 1);
        } else {
            // Short options are not bundled: "-s3" is -s with the value "3", while "-hx" is -h
            // with the value "x" and is refused.
            shown = argument.substr(0, 2);
            option = byShortName(argument[1]);
            if (argument.size() > 2)
                value = argument.substr(2);
        }
        if (!option) {
            parsed.error = "未知的选项：" + shown;
            break;
        }
        if (option->takes == Takes::Nothing && value) {
            parsed.error = "选项 " + shown + " 不带值";
            break;
        }
        if (option->takes == Takes::Value && !value) {
            if (i + 1 >= arguments.size()) {
                parsed.error = "选项 " + shown + " 需要一个值";
                break;
            }
            // The next argument is taken even if it starts with '-', so "-o -x.wav" names the file
            // "-x.wav".
            value = arguments[++i];
        }
        // take returns an empty reason on success, which keeps ok() true.
        parsed.error = parser.take(*option, value.value_or(""));
    }
    if (!parsed.ok())
        return parsed;
    CommandLineOptions& options = parsed.options;
    // The text must be one argument; a second word is reported as extra.
    if (texts.size() > 1) {
        parsed.error = "多余的参数：" + texts[1] + "（要合成的文本请放在一个参数里，用引号括起来）";
    } else if (texts.size() == 1 && options.file) {
        parsed.error = "文本和 -f/--file 只能给一个";
    } else if (texts.size() == 1) {
        // A lone "-" stands for standard input, as it does after -f.
        if (texts[0] == "-")
            options.file = std::filesystem::path("-");
        else
            options.text = texts[0];
    }
    // Checked after the loop, so the order of the two options does not matter.
    if (parsed.ok() && options.action == CommandLineOptions::Action::Pinyin && options.output)
        parsed.error = "--pinyin 只显示读音，不能和 -o/--output 一起用";
    return parsed;
}

SynthesisSettings CommandLineSynthesisSettings(const CommandLineOptions& options)
{
    using namespace OptionVocabulary;
    // For the web voice, the session is the first voice of type 0; it only decides where the text
    // is cut.
    const bool web = options.engineType == kMultiLanguageEngine;
    const int type = web ? 0 : options.engineType;
    const int voice = web ? 0 : options.voiceIndex;
    const std::vector<VoiceEntry> voices = VoicesOfEngineType(type);
    // at() throws on a bad index. The parser's range checks and findVoice keep these indexes in
    // range.
    const auto at = [](const auto& items, int index) { return gbk(items.at(static_cast<std::size_t>(index))); };
    SynthesisSettings settings = DefaultSynthesisSettings();
    settings.engineType = {type, gbk(kEngineTypeNames.at(static_cast<std::size_t>(type)))};
    settings.voiceIndex = {voice, voices.at(static_cast<std::size_t>(voice)).displayText};
    settings.speed = {options.speed, at(kSpeeds, options.speed)};
    settings.volume = {options.volume, at(kVolumes, options.volume)};
    settings.numberReading = {options.numberReading, at(kNumberReadings, options.numberReading)};
    settings.backgroundSound = {options.backgroundSound,
                                options.backgroundSound == 0 ? gbk("无") : std::to_string(options.backgroundSound)};
    return settings;
}
