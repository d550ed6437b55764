#pragma once

#include "net/PagePrefaulter.h"

#include <cstddef>
#include <cstdint>
#include <string>

// The most body one request holds; a longer answer fails the request as a time-out does, so a
// server that never stops sending cannot grow the program without end.
inline constexpr size_t responseBodyLimit = size_t{256} << 20;

// The body of one response as its bytes arrive. Memory follows what has arrived: an announced
// length only decides how much address space is set aside (never beyond the limit), and pages are
// committed as they are written, by a helper at most a few megabytes ahead of the writer.
class ResponseBody {
public:
    explicit ResponseBody(size_t limit = responseBodyLimit) : limit_(limit) {}
    ~ResponseBody() { dropPrefaulting(); }
    ResponseBody(const ResponseBody&) = delete;
    ResponseBody& operator=(const ResponseBody&) = delete;

    // The length the server announced (-1: none). False when it is above the limit: such a body
    // can never be held whole, and it is not waited for.
    bool announce(long long length);
    // False (nothing appended) when the body would pass the limit or memory runs out.
    bool append(const char* data, size_t length);
    void clear() { bytes_.clear(); }

    size_t size() const { return bytes_.size(); }
    std::string take()
    {
        dropPrefaulting();
        return std::move(bytes_);
    }

private:
    bool reserve(size_t capacity);
    void prefaultAhead();
    void dropPrefaulting();

    size_t limit_;
    std::string bytes_;
    PagePrefaulter::Wanted prefaulting_; // set while the helper works ahead in bytes_
    uintptr_t prefaultedTo_ = 0;         // the end of what the helper has been asked to commit
};
