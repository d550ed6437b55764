/*
 * Reads the command line's text and hands it out as GBK. open takes the TEXT argument whole, or
 * reads up to a megabyte of a file or standard input, fixes the encoding from --encoding or from
 * detection, and drops any byte-order mark. read then refills raw_ in 64 KB reads, has convertRead
 * turn whole characters into GBK in converted_, and hands out slices of that. fraction weighs the
 * share of source bytes converted by the share of made GBK handed out. Objects come only from
 * open, since the constructor is private.
 */
#include "cli/TextInput.h"

#include "net/CodePages.h"
#include "platform/SystemErrorText.h"
#include "platform/TextCodec.h"
#include "platform/TextEncodingDetection.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// As much as the window's import looks at to tell the encoding.
constexpr std::size_t kDetectionBytes = std::size_t(1) << 20;
// read refills by this much, and only while fewer unconverted bytes than this are held.
constexpr std::size_t kReadBytes = std::size_t(64) << 10;

// Stored in the int encoding_; Utf16Be is decoded by swapping byte pairs and using the
// little-endian codec.
enum Source { Utf8, Utf16Le, Utf16Be, Gbk, Gb18030, Big5 };

std::string_view kUtf8Mark = "\xEF\xBB\xBF";
std::string_view kUtf16LeMark = "\xFF\xFE";
std::string_view kUtf16BeMark = "\xFE\xFF";

Source sourceOf(const DetectedEncoding& detected)
{
    // Detection's GBK kind, and any value the switch does not list, fall through to Gbk.
    switch (detected.kind) {
    case DetectedEncoding::Kind::Utf8:
        return Utf8;
    case DetectedEncoding::Kind::Utf16Le:
        return Utf16Le;
    case DetectedEncoding::Kind::Utf16Be:
        return Utf16Be;
    case DetectedEncoding::Kind::Gbk:
        break;
    }
    return Gbk;
}

// A named encoding, with the byte-order mark it may start with.
Source sourceOf(InputEncoding encoding, std::string_view start, std::size_t& mark)
{
    // mark is set only when start begins with the given bytes, so it stays 0 otherwise; GBK,
    // GB18030 and Big5 never drop a mark.
    const auto marked = [&](std::string_view bytes) {
        if (start.starts_with(bytes))
            mark = bytes.size();
    };
    switch (encoding) {
    case InputEncoding::Utf8:
        marked(kUtf8Mark);
        return Utf8;
    case InputEncoding::Utf16:
        // Plain UTF-16 is big-endian only with an FE FF mark; marked FF FE or unmarked, it is read
        // as little-endian.
        if (start.starts_with(kUtf16BeMark)) {
            mark = 2;
            return Utf16Be;
        }
        marked(kUtf16LeMark);
        return Utf16Le;
    case InputEncoding::Utf16Le:
        marked(kUtf16LeMark);
        return Utf16Le;
    case InputEncoding::Utf16Be:
        marked(kUtf16BeMark);
        return Utf16Be;
    case InputEncoding::Gbk:
        return Gbk;
    case InputEncoding::Gb18030:
        return Gb18030;
    case InputEncoding::Big5:
        return Big5;
    }
    return Gbk;
}

Encoding codecOf(int source)
{
    switch (source) {
    case Utf8:
        return Encoding::Utf8;
    case Utf16Le:
    case Utf16Be:
        return Encoding::Utf16Le;
    case Gb18030:
        return Encoding::Gb18030;
    case Big5:
        return Encoding::Big5;
    default:
        return Encoding::Gbk;
    }
}

} // namespace

TextInput::~TextInput()
{
    if (ownFd_ && fd_ >= 0)
        ::close(fd_);
}

std::unique_ptr<TextInput> TextInput::open(const CommandLineOptions& options, std::string& failure)
{
    std::unique_ptr<TextInput> input(new TextInput);
    // The TEXT argument needs no reads: all of it is raw_ and the source is already ended, so its
    // size is exact.
    if (options.text) {
        input->name_ = "文本参数";
        input->raw_ = *options.text;
        input->sourceSize_ = input->raw_.size();
        input->sourceEnded_ = true;
    } else if (!options.file || options.file->string() == "-") {
        input->name_ = "标准输入";
        input->fd_ = STDIN_FILENO;
    } else {
        const std::filesystem::path& file = *options.file;
        input->name_ = file.string();
        // Pipes and devices are read too (a shell's <(...) is a pipe); a directory is no text.
        input->fd_ = ::open(file.c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC);
        if (input->fd_ < 0) {
            failure = "无法读取 " + file.string() + "：" + utf8(systemErrorText(errno));
            return nullptr;
        }
        input->ownFd_ = true;
    }
    if (input->fd_ >= 0) {
        struct stat status {};
        if (::fstat(input->fd_, &status) == 0 && S_ISDIR(status.st_mode)) {
            failure = "无法读取 " + input->name_ + "：" + utf8(systemErrorText(EISDIR));
            return nullptr;
        }
        if (::fstat(input->fd_, &status) == 0 && S_ISREG(status.st_mode)) {
            // A regular file is sized from its current offset, so a 10000-byte file read from
            // offset 4000 counts 6000 bytes.
            const off_t at = ::lseek(input->fd_, 0, SEEK_CUR);
            input->sourceSize_ = static_cast<std::uintmax_t>(status.st_size - std::max<off_t>(at, 0));
        }
        // A short read loops again; end of file or an error stops the loop, and an error fails
        // open.
        while (!input->sourceEnded_ && input->raw_.size() < kDetectionBytes)
            if (!input->readSource(kDetectionBytes - input->raw_.size()))
                break;
        if (!input->failure_.empty()) {
            failure = input->failure_;
            return nullptr;
        }
    }
    std::size_t mark = 0;
    if (options.encoding) {
        input->encoding_ = sourceOf(*options.encoding, input->raw_, mark);
    } else {
        const DetectedEncoding detected = DetectTextEncoding(input->raw_, input->sourceEnded_);
        input->encoding_ = sourceOf(detected);
        mark = detected.markBytes;
    }
    // The dropped mark counts as converted source, so fraction treats it as done.
    input->raw_.erase(0, mark);
    input->sourceConverted_ = mark;
    return input;
}

bool TextInput::readSource(std::size_t most)
{
    const std::size_t before = raw_.size();
    raw_.resize(before + most);
    for (;;) {
        const ssize_t got = ::read(fd_, raw_.data() + before, most);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            failure_ = "读取 " + name_ + " 出错：" + utf8(systemErrorText(errno));
            raw_.resize(before);
            sourceEnded_ = true;
            return false;
        }
        raw_.resize(before + static_cast<std::size_t>(got));
        if (got == 0)
            sourceEnded_ = true;
        return got > 0;
    }
}

void TextInput::convertRead(bool all)
{
    std::string part = raw_;
    if (encoding_ == Utf16Be)
        for (std::size_t i = 0; i + 1 < part.size(); i += 2)
            std::swap(part[i], part[i + 1]);
    const Encoding codec = codecOf(encoding_);
    // Without all, a character split across reads stays in raw_ until its rest arrives; with all,
    // trailing partial bytes go to the codec too.
    const std::size_t whole = all ? part.size() : completeCharactersLength(part, codec);
    part.resize(whole);
    std::string gbkText = encoding_ == Utf8
        ? Utf8BytesToGbk(part)
        : convert(part, codec, Encoding::Gbk, Unmappable::Replace).value_or(std::string(part.size() / 2, '?'));
    raw_.erase(0, whole);
    sourceConverted_ += whole;
    // The text ends at its first NUL or end-of-file mark; GBK's trail bytes are never either.
    const std::string_view kept = UpToTextEnd(gbkText);
    if (kept.size() < gbkText.size()) {
        gbkText.resize(kept.size());
        // textEnded_ stops read from converting more; the rest of this part is dropped.
        textEnded_ = true;
    }
    produced_ += gbkText.size();
    converted_ += gbkText;
}

bool TextInput::read(std::string& gbk, std::size_t most)
{
    // converted_ is filled until it holds most bytes, the text ends or a read fails, then at most
    // most bytes are handed out.
    while (converted_.size() < most && !textEnded_ && failure_.empty()) {
        if (raw_.size() < kReadBytes && !sourceEnded_)
            readSource(kReadBytes);
        if (!failure_.empty())
            break;
        const bool all = sourceEnded_;
        const std::size_t before = converted_.size();
        convertRead(all);
        // Once the source has ended and raw_ is empty, a pass that adds nothing ends the loop.
        if (all && raw_.empty()) {
            if (converted_.size() == before)
                break;
            continue;
        }
    }
    const std::size_t taken = std::min(most, converted_.size());
    gbk.append(converted_, 0, taken);
    converted_.erase(0, taken);
    // False covers both the end of the text and a failed read; failure() tells them apart.
    return taken > 0;
}

double TextInput::fraction(std::uintmax_t handedOut) const
{
    const bool allMade = textEnded_ || (sourceEnded_ && raw_.empty());
    if (produced_ == 0)
        return allMade ? 1.0 : sourceSize_ > 0 ? 0.0 : -1.0;
    const double ofMade = std::min(1.0, static_cast<double>(handedOut) / static_cast<double>(produced_));
    if (allMade)
        return ofMade;
    if (sourceSize_ == 0)
        return -1.0;
    // A 6000-byte source with 3000 bytes converted into 2000 GBK bytes, 1000 of them handed out,
    // gives 0.5 × 0.5 = 0.25.
    return std::min(1.0, static_cast<double>(sourceConverted_) / static_cast<double>(sourceSize_)) * ofMade;
}
