// Lanes<double, N>: N doubles handled as one value, with the operations the engine's fast functions
// need. N = 1 (and any N without the instructions) is plain C++, the reference every wide form must
// match bit for bit; N = 2 runs on SSE2 and N = 4 on AVX2 where this file is compiled for them.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

// Everything here is instantiated once per instruction set: the namespace keeps a -mavx2 copy of an
// inline function from standing in for the baseline one at link time.
#if defined(TESSOCK_LANES_PLAIN)
 #define TESSOCK_LANES_ISA plain // every width lane by lane, as on a processor without vectors
#elif defined(__AVX2__)
 #define TESSOCK_LANES_ISA avx2
#elif defined(__SSE2__)
 #define TESSOCK_LANES_ISA sse2
#else
 #define TESSOCK_LANES_ISA plain
#endif

namespace tessock::kernels
{
inline namespace TESSOCK_LANES_ISA
{
/** A type of its own per instruction set, for templates instantiated once for each. */
struct Isa
{
};

template <typename T, int N>
struct Lanes;

// The lane-by-lane operations stay one to a line, a table the eye can run down; the formatter leaves them.
// clang-format off
/** The plain form: lane by lane, with the vector instructions' rules where C++ has others (max and
    min give the second operand when either is a NaN; masks are all ones or all zeros). */
template <int N>
struct Lanes<double, N>
{
    static constexpr int size = N;
    double v[static_cast<unsigned> (N)];

    struct Bits
    {
        uint64_t v[static_cast<unsigned> (N)];
    };

    static Lanes broadcast (double x) noexcept { Lanes r; for (auto& lane : r.v) lane = x; return r; }
    static Lanes load (const double* at) noexcept { Lanes r; std::memcpy (r.v, at, sizeof (r.v)); return r; }
    void store (double* at) const noexcept { std::memcpy (at, v, sizeof (v)); }
    /** Each lane rounded to single precision. */
    void storeFloats (float* at) const noexcept { for (int i = 0; i < N; ++i) at[i] = static_cast<float> (v[i]); }

    template <typename F>
    static Lanes each (const Lanes& a, const Lanes& b, F f) noexcept { Lanes r; for (int i = 0; i < N; ++i) r.v[i] = f (a.v[i], b.v[i]); return r; }
    friend Lanes operator+ (const Lanes& a, const Lanes& b) noexcept { return each (a, b, [] (double x, double y) { return x + y; }); }
    friend Lanes operator- (const Lanes& a, const Lanes& b) noexcept { return each (a, b, [] (double x, double y) { return x - y; }); }
    friend Lanes operator* (const Lanes& a, const Lanes& b) noexcept { return each (a, b, [] (double x, double y) { return x * y; }); }
    friend Lanes max (const Lanes& a, const Lanes& b) noexcept { return each (a, b, [] (double x, double y) { return x > y ? x : y; }); }
    friend Lanes min (const Lanes& a, const Lanes& b) noexcept { return each (a, b, [] (double x, double y) { return x < y ? x : y; }); }

    static Lanes fromBits (const Bits& b) noexcept { Lanes r; std::memcpy (r.v, b.v, sizeof (r.v)); return r; }
    Bits bits() const noexcept { Bits b; std::memcpy (b.v, v, sizeof (v)); return b; }
    /** Lane 0 from a, the last lane from b (for N = 2). */
    static Lanes pair (double a, double b) noexcept requires (N == 2) { return { { a, b } }; }
    /** Lane 0 from a, lane 1 from b, each widened exactly (for N = 2). */
    static Lanes fromFloats (float a, float b) noexcept requires (N == 2) { return { { a, b } }; }
    double low() const noexcept { return v[0]; }
    double high() const noexcept { return v[N - 1]; }
    template <typename F>
    static Lanes compare (const Lanes& a, const Lanes& b, F f) noexcept
    {
        Bits m;
        for (int i = 0; i < N; ++i)
            m.v[i] = f (a.v[i], b.v[i]) ? ~0ull : 0ull;
        return fromBits (m);
    }
    friend Lanes lessThan (const Lanes& a, const Lanes& b) noexcept { return compare (a, b, [] (double x, double y) { return x < y; }); }
    friend Lanes lessEqual (const Lanes& a, const Lanes& b) noexcept { return compare (a, b, [] (double x, double y) { return x <= y; }); }
    friend Lanes operator& (const Lanes& a, const Lanes& b) noexcept { return fromBits (a.bits() & b.bits()); }
    friend Lanes operator| (const Lanes& a, const Lanes& b) noexcept { return fromBits (a.bits() | b.bits()); }
    /** Lanes of x where the mask is clear, 0 where it is set. */
    friend Lanes clearWhere (const Lanes& mask, const Lanes& x) noexcept
    {
        Bits m = mask.bits(), b = x.bits();
        for (int i = 0; i < N; ++i)
            b.v[i] &= ~m.v[i];
        return fromBits (b);
    }
    friend bool anyLane (const Lanes& mask) noexcept
    {
        for (auto lane : mask.bits().v)
            if (lane >> 63)
                return true;
        return false;
    }
    friend bool allLanes (const Lanes& mask) noexcept
    {
        for (auto lane : mask.bits().v)
            if (! (lane >> 63))
                return false;
        return true;
    }

    // 64-bit integer work on the bits of the lanes.
    static Bits bitsOf (uint64_t x) noexcept { Bits b; for (auto& lane : b.v) lane = x; return b; }
    friend Bits operator& (const Bits& a, const Bits& b) noexcept { Bits r; for (int i = 0; i < N; ++i) r.v[i] = a.v[i] & b.v[i]; return r; }
    friend Bits operator| (const Bits& a, const Bits& b) noexcept { Bits r; for (int i = 0; i < N; ++i) r.v[i] = a.v[i] | b.v[i]; return r; }
    friend Bits operator+ (const Bits& a, const Bits& b) noexcept { Bits r; for (int i = 0; i < N; ++i) r.v[i] = a.v[i] + b.v[i]; return r; }
    /** ~a & b. */
    friend Bits andNot (const Bits& a, const Bits& b) noexcept { Bits r; for (int i = 0; i < N; ++i) r.v[i] = ~a.v[i] & b.v[i]; return r; }
    template <int shift>
    friend Bits shiftLeft (const Bits& a) noexcept { Bits r; for (int i = 0; i < N; ++i) r.v[i] = a.v[i] << shift; return r; }
    template <int shift>
    friend Bits shiftRight (const Bits& a) noexcept { Bits r; for (int i = 0; i < N; ++i) r.v[i] = a.v[i] >> shift; return r; }
    /** table[index] in each lane. */
    static Lanes lookUp (const double* table, const Bits& index) noexcept
    {
        Lanes r;
        for (int i = 0; i < N; ++i)
            r.v[i] = table[index.v[i]];
        return r;
    }
};

/** N floats, for filters that run on several channels at once; lane by lane. */
template <int N>
struct Lanes<float, N>
{
    static constexpr int size = N;
    float v[static_cast<unsigned> (N)];

    static Lanes broadcast (float x) noexcept { Lanes r; for (auto& lane : r.v) lane = x; return r; }
    /** Each lane from an integer below 2^24 (so exactly), for N = 2. */
    static Lanes fromIntegers (int a, int b) noexcept requires (N == 2) { return { { static_cast<float> (a), static_cast<float> (b) } }; }
    static Lanes load (const float* at) noexcept { Lanes r; std::memcpy (r.v, at, sizeof (r.v)); return r; }
    static Lanes pair (float a, float b) noexcept requires (N == 2) { return { { a, b } }; }
    void store (float* at) const noexcept { std::memcpy (at, v, sizeof (v)); }
    float low() const noexcept { return v[0]; }
    float high() const noexcept { return v[N - 1]; }

    template <typename F>
    static Lanes each (const Lanes& a, const Lanes& b, F f) noexcept { Lanes r; for (int i = 0; i < N; ++i) r.v[i] = f (a.v[i], b.v[i]); return r; }
    friend Lanes operator+ (const Lanes& a, const Lanes& b) noexcept { return each (a, b, [] (float x, float y) { return x + y; }); }
    friend Lanes operator- (const Lanes& a, const Lanes& b) noexcept { return each (a, b, [] (float x, float y) { return x - y; }); }
    friend Lanes operator* (const Lanes& a, const Lanes& b) noexcept { return each (a, b, [] (float x, float y) { return x * y; }); }
    /** The magnitudes: each lane with its sign bit cleared. */
    friend Lanes magnitude (const Lanes& a) noexcept { Lanes r; for (int i = 0; i < N; ++i) r.v[i] = std::fabs (a.v[i]); return r; }
    /** As the vector instruction: the second operand where either is a NaN. */
    friend Lanes max (const Lanes& a, const Lanes& b) noexcept { return each (a, b, [] (float x, float y) { return x > y ? x : y; }); }
};
// clang-format on
} // namespace TESSOCK_LANES_ISA
} // namespace tessock::kernels

#if defined(__SSE2__) && ! defined(TESSOCK_LANES_PLAIN)
 #include "LanesSse2.h"
#endif
#if defined(__AVX2__) && ! defined(TESSOCK_LANES_PLAIN)
 #include "LanesAvx2.h"
#endif
