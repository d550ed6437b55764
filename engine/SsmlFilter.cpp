/*
 * Rewrites an SSML-like input into a restricted SSML document wrapped in speak. Only p, s,
 * prosody, emphasis, say-as, sub and break are written, each with a checked set of attributes and
 * bounded values; other elements are dropped with their content kept, and metadata-like elements
 * are dropped with their content. Filter walks the text once, handing each '<' to markup and
 * everything else to character; open_ holds the elements written, so closes can be matched and all
 * still open closed at the end, while skipping_ counts open unspoken elements. Text is written
 * escaped, CDATA becomes escaped text, and comments, processing instructions and declarations
 * vanish. With a SourceMap, every output position maps back to the input.
 */
#include "SsmlFilter.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "Speakable.h"
#include "Utf8.h"

namespace msc {

namespace {

// The check comes before each character is added, so an alias may end at most one escaped
// character past this.
constexpr std::size_t kLongestAlias = 120; // bytes

struct Attribute {
    std::string_view name, value;
};

// The attributes are views into the input text and are valid only as long as it lives.
struct Tag {
    std::string name; // lower case
    bool closing = false;
    bool selfClosing = false;
    std::vector<Attribute> attributes;
};

char lower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool nameChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ':' || c == '_'
        || c == '-' || c == '.';
}

bool space(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// The tag at text[pos] == '<'. end is set past its '>' (or to the end of the
// text when it never closes). Nothing when no name follows the '<'.
std::optional<Tag> parseTag(std::string_view text, std::size_t pos, std::size_t& end)
{
    std::size_t i = pos + 1;
    Tag tag;
    if (i < text.size() && text[i] == '/') {
        tag.closing = true;
        ++i;
    }
    // A name starts with a letter, as in XML; "a <1>" is text.
    if (i >= text.size()
        || !((text[i] >= 'a' && text[i] <= 'z') || (text[i] >= 'A' && text[i] <= 'Z') || text[i] == '_'))
        return std::nullopt;
    while (i < text.size() && nameChar(text[i]))
        tag.name += lower(text[i++]);
    // A '/' marks the tag self-closing only after the last attribute, since each attribute resets
    // it.
    while (i < text.size() && text[i] != '>') {
        if (space(text[i])) {
            ++i;
            continue;
        }
        if (text[i] == '/') {
            tag.selfClosing = true;
            ++i;
            continue;
        }
        tag.selfClosing = false;
        const std::size_t attrStart = i;
        while (i < text.size() && !space(text[i]) && text[i] != '=' && text[i] != '>' && text[i] != '/')
            ++i;
        Attribute attribute{text.substr(attrStart, i - attrStart), {}};
        // An empty name means a stray '=' or the like; one byte is skipped.
        if (attribute.name.empty()) {
            ++i; // a stray '=' or the like
            continue;
        }
        while (i < text.size() && space(text[i]))
            ++i;
        if (i < text.size() && text[i] == '=') {
            ++i;
            while (i < text.size() && space(text[i]))
                ++i;
            // A quoted value ends at its matching quote, so a '>' within it does not end the tag.
            if (i < text.size() && (text[i] == '"' || text[i] == '\'')) {
                const char quote = text[i++];
                const std::size_t valueStart = i;
                while (i < text.size() && text[i] != quote)
                    ++i;
                attribute.value = text.substr(valueStart, i - valueStart);
                if (i < text.size())
                    ++i;
            } else {
                // An unquoted value takes a '/' with it, so "<x a=b/>" is not self-closing.
                const std::size_t valueStart = i;
                while (i < text.size() && !space(text[i]) && text[i] != '>')
                    ++i;
                attribute.value = text.substr(valueStart, i - valueStart);
            }
        }
        tag.attributes.push_back(attribute);
    }
    end = i < text.size() ? i + 1 : text.size();
    return tag;
}

// Names are compared as written, not lower-cased; the first match wins. A missing attribute gives
// an empty view, which no list and no number check accepts.
std::string_view attribute(const Tag& tag, std::string_view name)
{
    for (const Attribute& a : tag.attributes)
        if (a.name == name)
            return a.value;
    return {};
}

bool oneOf(std::string_view value, std::initializer_list<std::string_view> allowed)
{
    return std::find(allowed.begin(), allowed.end(), value) != allowed.end();
}

// A whole number with an optional fraction, which is cut off.
std::optional<long> wholeNumber(std::string_view text, std::string_view& rest)
{
    // For example, "1.5s" gives 1 with rest "s"; ten or more digits give 999,999,999.
    std::size_t i = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9')
        ++i;
    if (i == 0)
        return std::nullopt;
    long value = 0;
    // At most nine digits count: larger values are clamped anyway.
    std::from_chars(text.data(), text.data() + std::min<std::size_t>(i, 9), value);
    if (i > 9)
        value = 999'999'999;
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9')
            ++i;
    }
    rest = text.substr(i);
    return value;
}

// A prosody value: a name from espeak-ng's list, or a percentage, absolute or
// relative, within bounds that keep the voice intelligible.
std::string prosodyValue(std::string_view value)
{
    // Named values pass as they are.
    if (oneOf(value,
              {"default", "x-slow", "slow", "medium", "fast", "x-fast", "x-soft", "soft", "loud", "x-loud", "silent",
               "x-low", "low", "high", "x-high"}))
        return std::string(value);
    char sign = 0;
    if (!value.empty() && (value[0] == '+' || value[0] == '-')) {
        sign = value[0];
        value.remove_prefix(1);
    }
    std::string_view rest;
    const auto number = wholeNumber(value, rest);
    if (!number || rest != "%")
        return {};
    // Relative values are capped: "+250%" gives "+100%", "-90%" gives "-80%". Absolute ones are
    // clamped: "10%" gives "20%". Anything else, such as "1.2", gives empty, so the attribute is
    // dropped.
    if (sign)
        return std::string(1, sign) + std::to_string(std::min(*number, sign == '+' ? 100L : 80L)) + "%";
    return std::to_string(std::clamp(*number, 20L, 200L)) + "%";
}

// A break time in milliseconds ("500ms", "2s", "1.5s" counts as 1 s).
std::optional<long> breakMs(std::string_view value)
{
    std::string_view rest;
    const auto number = wholeNumber(value, rest);
    if (!number)
        return std::nullopt;
    // For example, "2s" gives 2000. Seconds are capped in whole seconds of kLongestBreakMs, a bare
    // number counts as milliseconds, and any other unit drops the time.
    if (rest == "s")
        return std::min(*number, static_cast<long>(kLongestBreakMs / 1000)) * 1000;
    if (rest == "ms" || rest.empty())
        return std::min(*number, static_cast<long>(kLongestBreakMs));
    return std::nullopt;
}

// The characters that could end text or a double-quoted value become references; the apostrophe is
// not escaped, so every value is written in double quotes.
void appendEscaped(std::string& out, char32_t c)
{
    switch (c) {
    case '<':
        out += "&lt;";
        break;
    case '>':
        out += "&gt;";
        break;
    case '&':
        out += "&amp;";
        break;
    case '"':
        out += "&quot;";
        break;
    default:
        appendUtf8(out, c);
    }
}

// The character of the reference at text[pos] == '&', with length set; 0 for none.
char32_t reference(std::string_view text, std::size_t pos, std::size_t& length)
{
    constexpr std::size_t kLongest = 12;
    // The ';' must lie within 12 bytes from the '&'. Callers read length only when the result is
    // nonzero.
    const std::size_t semicolon = text.substr(pos, kLongest).find(';');
    if (semicolon == std::string_view::npos)
        return 0;
    const std::string_view body = text.substr(pos + 1, semicolon - 1);
    length = semicolon + 1;
    // The named references the filter knows; a non-breaking space is read as a space.
    constexpr std::array<std::pair<std::string_view, char32_t>, 6> kNamed{{
        {"lt", '<'},
        {"gt", '>'},
        {"amp", '&'},
        {"quot", '"'},
        {"apos", '\''},
        {"nbsp", ' '},
    }};
    for (const auto& [name, character] : kNamed) {
        if (body == name)
            return character;
    }
    if (body.size() < 2 || body[0] != '#')
        return 0;
    // For example, "&#20320;" gives 20320 and "&#x41;" gives 'A'. 0 means none, so a reference to
    // U+0000 is refused along with surrogates and values past U+10FFFF.
    const bool hex = body[1] == 'x' || body[1] == 'X';
    const std::string_view digits = body.substr(hex ? 2 : 1);
    std::uint32_t value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value, hex ? 16 : 10);
    if (error != std::errc{} || end != digits.data() + digits.size() || digits.empty())
        return 0;
    if (value == 0 || (value >= 0xD800 && value <= 0xDFFF) || value > 0x10FFFF)
        return 0;
    return value;
}

class Filter {
public:
    Filter(std::string_view text, SourceMap* map) : text_(text), map_(map) {}

    std::string run()
    {
        out_ = "<speak>";
        std::size_t pos = 0;
        while (pos < text_.size()) {
            // Each step maps what it writes to the byte it starts from.
            from(pos);
            if (text_[pos] == '<')
                pos = markup(pos);
            else
                pos = character(pos);
        }
        // The closes and </speak> map to the end of the input.
        from(text_.size());
        while (!open_.empty())
            close();
        out_ += "</speak>";
        if (map_)
            map_->finish(out_.size(), text_.size());
        return std::move(out_);
    }

private:
    // What is written from here on comes from text_[pos] on.
    void from(std::size_t pos)
    {
        if (map_)
            map_->add(out_.size(), pos);
    }

    std::size_t character(std::size_t pos)
    {
        // A reference is decoded and then escaped again: "&#60;" becomes "&lt;", "&nbsp;" a plain
        // space. While skipping, input is consumed without output.
        if (text_[pos] == '&') {
            std::size_t length = 0;
            if (const char32_t c = reference(text_, pos, length)) {
                if (skipping_ == 0)
                    appendEscaped(out_, c);
                return pos + length;
            }
        }
        const std::size_t start = pos;
        const char32_t c = nextCodePoint(text_, pos);
        if (skipping_ == 0) {
            // A '<' never reaches here, because run hands it to markup.
            if (c == '&' || c == '>')
                appendEscaped(out_, c);
            else
                out_.append(text_.substr(start, pos - start));
        }
        return pos;
    }

    std::size_t skipPast(std::size_t pos, std::string_view end)
    {
        const std::size_t found = text_.find(end, pos);
        // An unclosed construct runs to the end of the text.
        return found == std::string_view::npos ? text_.size() : found + end.size();
    }

    std::size_t markup(std::size_t pos)
    {
        const std::string_view rest = text_.substr(pos);
        if (rest.starts_with("<!--"))
            return skipPast(pos + 4, "-->");
        if (rest.starts_with("<![CDATA[")) {
            const std::size_t start = pos + 9;
            const std::size_t end = skipPast(start, "]]>");
            if (skipping_ == 0) {
                const std::string_view content = text_.substr(start, std::min(end, text_.size()) - start);
                const std::string_view body =
                    content.ends_with("]]>") ? content.substr(0, content.size() - 3) : content;
                // CDATA content is written escaped, each character mapped to its input byte;
                // unclosed, it runs to the end.
                for (std::size_t i = 0; i < body.size();) {
                    from(start + i);
                    appendEscaped(out_, nextCodePoint(body, i));
                }
            }
            return end;
        }
        if (rest.starts_with("<?"))
            return skipPast(pos + 2, "?>");
        if (rest.starts_with("<!"))
            return skipPast(pos + 2, ">");
        std::size_t end = pos + 1;
        const auto tag = parseTag(text_, pos, end);
        // A '<' that starts no tag is written as "&lt;" and scanning goes on after it, so "a <1>"
        // is spoken as text.
        if (!tag) {
            if (skipping_ == 0)
                out_ += "&lt;";
            return pos + 1;
        }
        element(*tag);
        return end;
    }

    void element(const Tag& tag)
    {
        // Content that is never spoken: descriptions and metadata.
        if (oneOf(tag.name, {"metadata", "desc", "lexicon", "script", "style", "head", "title"})) {
            if (tag.selfClosing)
                return;
            if (!tag.closing)
                ++skipping_;
            else if (skipping_ > 0)
                --skipping_;
            // Anything not closed is skipped to the end, which is what it asked for.
            return;
        }
        // Inside skipped content every other tag, breaks included, is ignored.
        if (skipping_ > 0)
            return;
        if (tag.name == "break")
            return breakElement(tag);
        if (!oneOf(tag.name, {"p", "s", "prosody", "emphasis", "say-as", "sub"})) {
            // Whatever else: gone, with its content kept. A space keeps the words
            // on both sides apart, as espeak-ng would.
            if (tag.name != "audio" && tag.name != "speak" && tag.name != "phoneme")
                out_ += ' ';
            return;
        }
        if (tag.closing)
            return closeElement(tag.name);
        if (tag.selfClosing)
            return; // an empty element says nothing
        // Too deep, the element is dropped and its content kept.
        if (static_cast<int>(open_.size()) >= kSsmlDepth)
            return;
        // Only the checked attributes are written; any others are left out.
        std::string opening = "<" + tag.name;
        if (tag.name == "prosody") {
            for (const char* name : {"rate", "pitch", "volume", "range"}) {
                const std::string value = prosodyValue(attribute(tag, name));
                if (!value.empty())
                    opening += std::string(" ") + name + "=\"" + value + "\"";
            }
        } else if (tag.name == "emphasis") {
            const std::string_view level = attribute(tag, "level");
            if (oneOf(level, {"none", "reduced", "moderate", "strong", "x-strong"}))
                opening += " level=\"" + std::string(level) + "\"";
        } else if (tag.name == "say-as") {
            const std::string_view as = attribute(tag, "interpret-as");
            if (oneOf(as, {"characters", "tts:char", "tts:digits", "telephone"}))
                opening += " interpret-as=\"" + std::string(as) + "\"";
            const std::string_view detail = attribute(tag, "detail");
            if (as == "tts:digits" && detail.size() == 1 && detail[0] >= '1' && detail[0] <= '9')
                opening += " detail=\"" + std::string(detail) + "\"";
            if (attribute(tag, "format") == "glyphs")
                opening += " format=\"glyphs\"";
        } else if (tag.name == "sub") {
            std::string alias;
            const std::string_view value = attribute(tag, "alias");
            // References in the alias are decoded, unspeakable characters become spaces, and the
            // result is escaped for double quotes.
            for (std::size_t i = 0; i < value.size() && alias.size() < kLongestAlias;) {
                std::size_t length = 0;
                char32_t c = 0;
                if (value[i] == '&' && (c = reference(value, i, length)) != 0) {
                    i += length;
                } else {
                    c = nextCodePoint(value, i);
                }
                appendEscaped(alias, isSpeakable(c) ? c : U' ');
            }
            // Without an alias the element only holds its text; its close finds nothing open.
            if (alias.empty())
                return;
            opening += " alias=\"" + alias + "\"";
        }
        out_ += opening + ">";
        // open_ records only elements whose opening tag was written.
        open_.push_back(tag.name);
    }

    void breakElement(const Tag& tag)
    {
        // A break is always written self-closing, strength and time only when valid; its closing
        // tag is ignored.
        if (tag.closing)
            return;
        std::string element = "<break";
        const std::string_view strength = attribute(tag, "strength");
        if (oneOf(strength, {"none", "x-weak", "weak", "medium", "strong", "x-strong"}))
            element += " strength=\"" + std::string(strength) + "\"";
        if (const auto ms = breakMs(attribute(tag, "time")))
            element += " time=\"" + std::to_string(*ms) + "ms\"";
        out_ += element + "/>";
    }

    void closeElement(const std::string& name)
    {
        // Closes from the innermost outward up to the nearest open element of that name:
        // "<p><s>x</p>" writes "</s></p>".
        const auto it = std::find(open_.rbegin(), open_.rend(), name);
        // The close of an element dropped for its depth, or of none at all.
        if (it == open_.rend())
            return;
        const auto count = static_cast<std::size_t>(it - open_.rbegin()) + 1;
        for (std::size_t i = 0; i < count; ++i)
            close();
    }

    void close()
    {
        out_ += "</" + open_.back() + ">";
        open_.pop_back();
    }

    // text_ must outlive the Filter; map_ may be null.
    std::string_view text_;
    SourceMap* map_;
    std::string out_;
    std::vector<std::string> open_;
    // The number of unspoken elements open; while above 0, nothing is written.
    int skipping_ = 0;
};

} // namespace

// The same decoding as the filter's; spokenText uses it to read references.
char32_t characterReference(std::string_view text, std::size_t pos, std::size_t& length)
{
    return reference(text, pos, length);
}

std::string sanitizeSsml(std::string_view utf8, SourceMap* map)
{
    // One Filter for each call, since run moves out_ away.
    return Filter(utf8, map).run();
}

} // namespace msc
