#include "net/ResponseBody.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <new>

namespace {

// From this size on a body is written into memory set aside for it in one piece.
constexpr size_t largeBody = size_t{4} << 20;

// A large body is written once, front to back, into fresh memory; huge pages make the faults that
// commit it 512 times fewer.
constexpr uintptr_t hugePage = uintptr_t{2} << 20;
// How far ahead of the writer the helper commits.
constexpr uintptr_t prefaultWindow = uintptr_t{8} << 20;

uintptr_t address(const std::string& bytes, size_t offset)
{
    return reinterpret_cast<uintptr_t>(bytes.data()) + offset;
}

} // namespace

bool ResponseBody::reserve(size_t capacity)
{
    dropPrefaulting();
    try {
        bytes_.reserve(capacity);
    } catch (const std::exception&) {
        return false;
    }
    if (capacity >= largeBody) {
        const uintptr_t first = (address(bytes_, 0) + hugePage - 1) & ~(hugePage - 1);
        const uintptr_t last = address(bytes_, bytes_.capacity()) & ~(hugePage - 1);
        if (last > first) {
            ::madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
            prefaulting_ = std::make_shared<std::atomic<bool>>(true);
            // What the reallocation copied is committed already.
            prefaultedTo_ = std::max(first, (address(bytes_, bytes_.size()) + hugePage - 1) & ~(hugePage - 1));
            prefaultAhead();
        }
    }
    return true;
}

void ResponseBody::prefaultAhead()
{
    if (!prefaulting_)
        return;
    const uintptr_t last = address(bytes_, bytes_.capacity()) & ~(hugePage - 1);
    const uintptr_t wanted = std::min(last, address(bytes_, bytes_.size()) + prefaultWindow);
    while (prefaultedTo_ + hugePage <= wanted) {
        if (!PagePrefaulter::instance().request(prefaulting_, reinterpret_cast<void*>(prefaultedTo_), hugePage)) {
            dropPrefaulting();
            return;
        }
        prefaultedTo_ += hugePage;
    }
}

void ResponseBody::dropPrefaulting()
{
    if (prefaulting_)
        prefaulting_->store(false, std::memory_order_release);
    prefaulting_.reset();
}

bool ResponseBody::announce(long long length)
{
    if (length > 0 && static_cast<unsigned long long>(length) > limit_)
        return false;
    if (length >= static_cast<long long>(largeBody) && static_cast<size_t>(length) > bytes_.capacity())
        return reserve(static_cast<size_t>(length));
    return true;
}

bool ResponseBody::append(const char* data, size_t length)
{
    if (length > limit_ - bytes_.size())
        return false;
    const size_t needed = bytes_.size() + length;
    if (needed > bytes_.capacity()) {
        // Doubling, and the limit itself where the next doubling would pass it: a step just short
        // of the limit would copy the whole body once more for a few bytes.
        size_t capacity = std::max(needed, 2 * bytes_.capacity());
        if (capacity > limit_ || limit_ - capacity < capacity / 2)
            capacity = limit_;
        if (!reserve(capacity))
            return false;
    }
    bytes_.append(data, length);
    prefaultAhead();
    return true;
}
