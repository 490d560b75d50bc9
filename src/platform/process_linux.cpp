/*
 * Closes inherited descriptors in ranges around the one to keep.
 */
#include "platform/process.h"

#include <climits>
#include <unistd.h>

namespace folio {

void closeInheritedDescriptors(int keep)
{
    constexpr unsigned kFirst = 3;
    if (keep < int(kFirst)) {
        ::close_range(kFirst, UINT_MAX, 0);
        return;
    }
    // With `keep` 5 this closes 3 and 4, and the next call 6 upwards.
    if (unsigned(keep) > kFirst)
        ::close_range(kFirst, unsigned(keep) - 1, 0);
    ::close_range(unsigned(keep) + 1, UINT_MAX, 0);
}

} // namespace folio
