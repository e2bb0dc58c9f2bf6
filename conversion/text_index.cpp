/*
 * Doubles the table of a TextIndex, starting at 16 slots, and places its entries anew by their
 * stored hashes, so no text is read again.
 */
#include "text_index.h"

#include <algorithm>

namespace conversion {

void TextIndex::grow()
{
    std::vector<Slot, LargeAllocator<Slot>> slots(std::max<std::size_t>(16, slots_.size() * 2));
    const std::size_t mask = slots.size() - 1;
    for (const Slot& slot : slots_) {
        if (slot.position_after == 0) {
            continue;
        }
        std::size_t i = slot.hash & mask;
        // The entries are known to differ, so the first free slot will do without comparing.
        while (slots[i].position_after != 0) {
            i = (i + 1) & mask;
        }
        slots[i] = slot;
    }
    slots_ = std::move(slots);
}

} // namespace conversion
