// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>

// How the application talks to svgrender, the program that reads and draws SVG drawings in a process of its own
// (a fault or an overrun of librsvg then ends that process, not the application). Both ends run on the same
// machine: numbers cross the pipes in its own byte order.
//
//   application: u64 length, the document's bytes
//   svgrender:   Reply::Parsed, f64 width, f64 height (the natural size; 0 x 0 when it declares none), or
//                Reply::Unreadable, then a text
//   then any number of renders, one after another, until the application closes the pipe:
//   application: u32 width, u32 height (pixels)
//   svgrender:   Reply::Drawn, then height rows of width premultiplied ARGB32 pixels (QImage's
//                Format_ARGB32_Premultiplied), or Reply::Refused, then a text (librsvg's reason), or
//                Reply::NotDrawn (cairo cannot draw at that size)
// A text is a u32 length and that many bytes of UTF-8.
namespace kv::svgrender {

enum class Reply : std::uint32_t { Parsed = 1, Unreadable = 2, Drawn = 3, Refused = 4, NotDrawn = 5 };

// svgrender's only option: the bytes of memory its work may take beyond what the program holds when it starts.
inline constexpr const char* memoryOption = "--memory";
// The exit status of an svgrender that ran out of the memory it was given: an allocation failed while it read the
// document or drew a size, whether librsvg then gave up, went on without what it lacked, or ended the process.
inline constexpr int outOfMemoryStatus = 86;
// The same, when the data-size limit it inherited (its hard limit, which only a privileged process may raise) kept
// it under what it was given: a larger share cannot help.
inline constexpr int outOfMemoryAtDataLimitStatus = 87;

} // namespace kv::svgrender
