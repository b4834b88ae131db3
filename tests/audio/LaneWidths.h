// The lane widths this processor runs, and a scoped cap on the width engines pick at prepare.
#pragma once

#include "audio/kernels/CpuDispatch.h"

#include <vector>

namespace lanewidths
{
/** 1, 2 and 4 as far as the processor goes, whatever cap the suite was started with. */
inline std::vector<int> available()
{
    const int cap = tessock::kernels::cpudispatch::laneWidthLimit();
    tessock::kernels::cpudispatch::limitLaneWidth (4);
    const int widest = tessock::kernels::cpudispatch::laneWidth();
    tessock::kernels::cpudispatch::limitLaneWidth (cap);
    std::vector<int> widths;
    for (int width = 1; width <= widest; width *= 2)
        widths.push_back (width);
    return widths;
}

/** Engines and matches prepared while it lives use at most this width. */
struct Scoped
{
    explicit Scoped (int width) : saved (tessock::kernels::cpudispatch::laneWidthLimit()) { tessock::kernels::cpudispatch::limitLaneWidth (width); }
    ~Scoped() { tessock::kernels::cpudispatch::limitLaneWidth (saved); }
    Scoped (const Scoped&) = delete;
    Scoped& operator= (const Scoped&) = delete;
    int saved;
};
} // namespace lanewidths
