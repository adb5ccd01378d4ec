// SPDX-License-Identifier: MIT
#include "platform/images/SvgRenderBudget.h"

namespace kv {

// An empty clock falls back to the steady clock, so tests may pass their own and everyone else
// passes nothing.
SvgRenderBudget::SvgRenderBudget(Clock clock)
    : m_clock(clock ? std::move(clock) : Clock([] { return std::chrono::steady_clock::now(); })) {}

bool SvgRenderBudget::allowsRender() const {
    // A render may start as long as any allowance is left, even one second, and ends on its own,
    // so `m_spent` can end above the allowance.
    return !m_refused && m_spent < allowance;
}

std::chrono::steady_clock::time_point SvgRenderBudget::renderStarts() const {
    return m_clock();
}

void SvgRenderBudget::renderEnded(std::chrono::steady_clock::time_point started, bool drawingRefused) {
    m_spent += m_clock() - started;
    // Once refused, the flag stays set for the job, whatever later renders report.
    m_refused = m_refused || drawingRefused;
}

} // namespace kv
