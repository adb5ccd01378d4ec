// SPDX-License-Identifier: MIT
#pragma once

#include <chrono>
#include <functional>

namespace kv {

// The time the renders of one job's drawing may take together. A drawing is rendered anew for each output
// size, and a hostile one (countless copies of copies through <use>) keeps librsvg busy for many seconds each
// time before it gives up: so the renders of one job share one allowance, and once it is spent, or once librsvg
// has refused the drawing, every further render of the job fails at once. A render cannot be cut short, so the
// one that spends the allowance still ends on its own.
//
// The clock is read once as a render starts and once as it ends; tests pass one they drive. One job's renders
// run one after another: a budget is not shared between threads.
class SvgRenderBudget {
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;
    static constexpr std::chrono::seconds allowance{60};

    // The steady clock when none is given.
    explicit SvgRenderBudget(Clock clock = {});

    // Whether another render may start.
    bool allowsRender() const;
    // Marks a render's start and end; `drawingRefused`: librsvg could not read or render the drawing itself,
    // which no other size would change.
    std::chrono::steady_clock::time_point renderStarts() const;
    void renderEnded(std::chrono::steady_clock::time_point started, bool drawingRefused);

private:
    Clock m_clock;
    std::chrono::steady_clock::duration m_spent{};
    bool m_refused = false;
};

} // namespace kv
