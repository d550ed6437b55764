#pragma once

#include <atomic>
#include <cstddef>
#include <memory>

// One thread for the process that commits the pages of large response bodies a little ahead of
// their writers, on another core: the faults that commit fresh memory cost as much as the
// transfer itself. A writer hands it ranges and never waits for it. A range whose body no longer
// wants it is skipped; one being committed while its body is handed over or freed does no harm,
// since committing writes no byte and memory that is gone by then only makes it fail.
class PagePrefaulter {
public:
    // The flag a writer clears when its ranges are no longer wanted.
    using Wanted = std::shared_ptr<std::atomic<bool>>;

    static PagePrefaulter& instance();

    // Commits [start, start + length) unless wanted is cleared first. False when no thread runs.
    bool request(const Wanted& wanted, void* start, size_t length);

private:
    PagePrefaulter();
    struct State;
    State* state_;
};
