// Small 16-bit lane steps shared by the editor's resampling and mask stretching.
#pragma once

#if defined(__SSE2__)
 #include <emmintrin.h>

namespace tessocklanes
{
// (u a + v b + 0x8000) >> 16 in each 16-bit lane, for unsigned u, v and a + b = 256: the 32-bit
// sum's high half from the products' high halves plus the carries out of their low halves
// (an unsigned compare made of SSE2's signed one).
inline __m128i roundedSum (__m128i u, __m128i v, __m128i a, __m128i b) noexcept
{
    const __m128i sign = _mm_set1_epi16 ((short) 0x8000);
    const __m128i lowU = _mm_mullo_epi16 (u, a), low = _mm_add_epi16 (lowU, _mm_mullo_epi16 (v, b));
    const __m128i wrapped = _mm_cmplt_epi16 (_mm_xor_si128 (low, sign), _mm_xor_si128 (lowU, sign));
    const __m128i high = _mm_add_epi16 (_mm_mulhi_epu16 (u, a), _mm_mulhi_epu16 (v, b));
    return _mm_sub_epi16 (_mm_add_epi16 (high, _mm_srli_epi16 (low, 15)), wrapped);
}
} // namespace tessocklanes
#endif
