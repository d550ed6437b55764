#pragma once

#include "cli/CommandLineOptions.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

// The text of the command line, read as it is needed and handed out in GBK: from a file, standard
// input or the TEXT argument. Its encoding is told from its first megabyte as the window's import tells
// it (UTF-8 with or without a byte-order mark, UTF-16 with one or told by its characters, else GBK), or
// named by --encoding; a character GBK lacks becomes "?", and the text ends at its first NUL or 0x1A, as
// an imported text does. It holds about a megabyte at most, whatever the text's length.
class TextInput {
public:
    ~TextInput();
    TextInput(const TextInput&) = delete;
    TextInput& operator=(const TextInput&) = delete;

    // The text the options name; null with the reason (UTF-8) in failure when it cannot be read.
    static std::unique_ptr<TextInput> open(const CommandLineOptions& options, std::string& failure);

    // Appends at most `most` more bytes of the text; false once the text has ended or a read failed.
    bool read(std::string& gbk, std::size_t most);
    // Why a read failed (UTF-8), empty while none has.
    const std::string& failure() const { return failure_; }
    // Where the text comes from, for messages: the file's path, "标准输入" or "文本参数".
    const std::string& name() const { return name_; }

    // How much of the text lies before the position `handedOut` (a count of GBK bytes handed out by
    // read): 0 to 1, or a negative number when the length of the source is not known (a pipe).
    double fraction(std::uintmax_t handedOut) const;

private:
    TextInput() = default;
    bool readSource(std::size_t most);
    void convertRead(bool all);

    int fd_ = -1;
    bool ownFd_ = false;
    std::string name_;
    std::string raw_;       // source bytes read and not yet converted
    std::string converted_; // GBK ready to be handed out
    bool sourceEnded_ = false;
    bool textEnded_ = false;
    std::string failure_;
    int encoding_ = 0;                   // the source's encoding, see TextInput.cpp
    std::uintmax_t sourceSize_ = 0;      // 0: not known
    std::uintmax_t sourceConverted_ = 0; // source bytes turned into GBK so far
    std::uintmax_t produced_ = 0;        // GBK bytes made so far
};
