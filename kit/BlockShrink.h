// Giving back the end of a block of operator new that is known to stay unused (an object arena's last chunk once its
// reader is done). The Windows programs' heap sets it: a block with pages of its own gives back the pages past what
// it keeps. Unset, nothing is given back.
#pragma once
#include <atomic>
#include <cstddef>

namespace odmemory {

// Gives back what the heap can of the block at p past its first `keep` bytes; the block stays usable up to there and
// is freed as before.
inline std::atomic<void (*)(void* p, size_t keep)> shrinkBlock{nullptr};

}  // namespace odmemory
