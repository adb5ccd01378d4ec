// SPDX-License-Identifier: MIT
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kv::svgrender {

struct Size {
    double width = 0;
    double height = 0;
};

struct Render {
    enum class Outcome { Drawn, Refused, NotDrawn, OutOfMemory };
    Outcome outcome = Outcome::NotDrawn;
    std::string reason; // Refused: librsvg's reason
    // Drawn: the pixels, premultiplied ARGB32 words, `stride` bytes from one row to the next (cairo's surface,
    // kept while this lives).
    std::shared_ptr<void> surface;
    const unsigned char* pixels = nullptr;
    int stride = 0;
};

// An SVG document parsed by librsvg from memory, without a base location: whatever the drawing refers to outside
// itself (other files, network addresses) is never loaded; "data:" addresses still work. Parsed once, it is
// drawn at any number of sizes. A gzip-compressed document is read as well.
class Drawing {
public:
    // Nothing when the bytes are no SVG librsvg can read; then `whyNot` gets its reason, and `outOfMemory` tells
    // whether it ran out of memory reading them.
    static std::optional<Drawing> parse(const std::vector<unsigned char>& document, std::string& whyNot,
                                        bool& outOfMemory);

    // Its absolute width and height in CSS pixels, else its viewBox, else 0 x 0.
    Size naturalSize() const;

    // The whole drawing scaled into exactly width x height pixels on a transparent background: its box is
    // stretched over the bitmap's (callers that keep the aspect ratio ask for a bitmap of its proportions). Its
    // box is its natural size; for a drawing without one, what it draws, from its origin to its far edges.
    Render render(int width, int height) const;

private:
    // The user-space box drawn over every bitmap, measured once; 0 x 0 when the drawing has none (it draws
    // nothing, or cannot be measured), and then it is laid out in a viewport of the bitmap's size.
    Size box() const;

    struct Release {
        void operator()(void* handle) const;
    };
    explicit Drawing(void* handle) : m_handle(handle) {}
    std::unique_ptr<void, Release> m_handle; // librsvg's RsvgHandle
    mutable std::optional<Size> m_box; // box(), once measured
};

} // namespace kv::svgrender
