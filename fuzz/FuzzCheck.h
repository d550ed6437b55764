#pragma once

// A property a fuzz target asserts: a broken one stops the run at once, with the input saved.
inline void check(bool ok)
{
    if (!ok)
        __builtin_trap();
}
