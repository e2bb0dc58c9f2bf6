/*
 * Fills the map by passing each pair, unchanged, through the Collector that the header's other
 * constructor takes ready-made.
 */
#include "log_options.h"

namespace conversion {

LogOptions::LogOptions(const std::vector<Entry>& in_command_order)
{
    Collector collected;
    for (const Entry& entry : in_command_order) {
        collected.add(entry, [](const Entry& e) { return e; });
    }
    entries_ = std::move(collected).take();
}

} // namespace conversion
