// The build setting `window layout`: the viewer is built twice from one source, once with the
// narrow text column and once with the wide one. PAGEMAN_WIDE picks the wide build.
#pragma once

namespace pageman {

enum class WindowLayout { narrow, wide };

#if defined(PAGEMAN_WIDE) && PAGEMAN_WIDE
inline constexpr WindowLayout kWindowLayout = WindowLayout::wide;
#else
inline constexpr WindowLayout kWindowLayout = WindowLayout::narrow;
#endif

inline constexpr bool kWide = kWindowLayout == WindowLayout::wide;

// Everything the setting changes on the 80-column screen and on paper.
inline constexpr int kTextFirstColumn = kWide ? 1 : 11;  // `first_column` of the text display
inline constexpr int kLastColumn80 = kWide ? 79 : 69;    // a line end blanks up to here
inline constexpr int kBarColumn80 = kWide ? 78 : 68;     // the page-break bar stops here
inline constexpr int kTextKeyLineColumn = kWide ? 0 : 10;
inline constexpr int kEndNoticeColumn = kWide ? 0 : 10;  // "End of text reached" and its eraser
inline constexpr int kPaperMargin = kWide ? 0 : 10;      // blanks before every printed line

}  // namespace pageman
