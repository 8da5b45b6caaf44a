// Where the data of a file lies below a point of a search that goes from the file's end to its
// start, learned from the file system a span at a time: the search reads nothing of a hole,
// which reads as zeros and so holds no signature.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace dkcfg {

// Where data (or, with `hole`, a hole) begins at or after `offset`: the file's end when none.
using DataOrHole = std::function<uint64_t(uint64_t offset, bool hole)>;

class DataRegions {
 public:
  // `grid`: the search's steps, counted down from the `top` each call is given.
  DataRegions(DataOrHole find, uint32_t grid) : find_(std::move(find)), grid_(grid) {}

  // The lowest point of the grid at or below `top` such that nothing but a hole lies between it
  // and `top`: `top` itself when data lies right below it.
  uint64_t skip_hole(uint64_t top);
  // After skip_hole: where the data right below its answer begins; 0 when it may go on below
  // what was looked at.
  uint64_t data_start() const {
    return regions_.empty() || regions_.back().start == floor_ ? 0 : regions_.back().start;
  }

 private:
  static constexpr uint64_t kFirstSpan = uint64_t{8} << 20;  // looked at below a point at once
  static constexpr uint64_t kLargestSpan = uint64_t{1} << 40;
  static constexpr std::size_t kMostRegions = 64;  // beyond: taken as data, read as it is

  struct Region {
    uint64_t start, end;
  };
  // Learns the regions of data in the span below `top`.
  void look_below(uint64_t top);
  // The point of the grid at or above `at`, at most `top`.
  uint64_t grid_at_or_above(uint64_t top, uint64_t at) const { return top - (top - at) / grid_ * grid_; }

  DataOrHole find_;
  uint32_t grid_;
  bool known_ = false;           // `regions_` and `floor_` describe a span
  uint64_t floor_ = 0;           // the span looked at begins here
  uint64_t span_ = kFirstSpan;   // the next span's length: it doubles over holes and long data
  std::vector<Region> regions_;  // the data in the span, in file order, as far as the search is
};

}  // namespace dkcfg
