// The regions of data below the search's point.
#include "dkcfg/data_regions.h"

#include <algorithm>

namespace dkcfg {

void DataRegions::look_below(uint64_t top) {
  floor_ = top > span_ ? top - span_ : 0;
  regions_.clear();
  for (uint64_t at = floor_; at < top;) {
    uint64_t start = std::max(find_(at, false), at);
    if (start >= top) break;
    if (regions_.size() == kMostRegions) {  // too many to learn: the rest is read as it is
      regions_.push_back({start, top});
      break;
    }
    uint64_t end = std::max(find_(start, true), start + 1);
    regions_.push_back({start, end});
    at = end;
  }
  const bool on_below = regions_.empty() || regions_.front().start == floor_;  // hole or data: more of it
  span_ = on_below ? std::min(span_ * 2, kLargestSpan) : kFirstSpan;
  known_ = true;
}

uint64_t DataRegions::skip_hole(uint64_t top) {
  for (;;) {
    if (!known_ || top <= floor_) look_below(top);
    while (!regions_.empty() && regions_.back().start >= top) regions_.pop_back();
    if (!regions_.empty()) return grid_at_or_above(top, std::min(regions_.back().end, top));
    // Nothing but a hole down to the span's floor: on below it.
    top = grid_at_or_above(top, floor_);
    if (floor_ == 0) return top;
    known_ = false;
  }
}

}  // namespace dkcfg
