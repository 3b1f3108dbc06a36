#include "game/extended.h"

#include <bit>
#include <cstring>

// Only 64-bit integers are used, never a 128-bit type: 32-bit processors
// have none, and this is the code they run.

namespace {

constexpr int32_t extendedMinExponent = -16382;
constexpr int32_t extendedMaxExponent = 16383;
constexpr uint64_t topBit = 1ull << 63;

// A 128-bit unsigned number as two halves.
struct Wide {
    uint64_t high = 0;
    uint64_t low = 0;
};

SoftExtended MakeSpecial(uint8_t kind, bool negative)
{
    SoftExtended r;
    r.kind = kind;
    r.negative = negative ? 1 : 0;
    r.significand = kind == softNaN ? 0xC000000000000000ull : topBit;
    return r;
}

SoftExtended MakeZero(bool negative)
{
    SoftExtended r;
    r.negative = negative ? 1 : 0;
    return r;
}

// The exact value (high + low / 2^64) * 2^(exponent - 63), with bit 63 of
// high set, rounded to nearest-even at `precision` significant bits. Below
// minExponent the value is a subnormal of the target format and keeps fewer
// bits; above maxExponent it has overflowed to infinity. Anything nonzero
// in low below the rounding bit only has to be nonzero, not exact.
SoftExtended RoundToPrecision(bool negative, int32_t exponent, Wide m, int precision, int32_t minExponent,
                              int32_t maxExponent)
{
    int64_t shift = 64 - precision;
    if (exponent < minExponent) {
        shift += static_cast<int64_t>(minExponent) - exponent;
    }

    uint64_t kept = 0;
    bool roundBit = false;
    bool sticky = false;
    if (shift == 0) {
        kept = m.high;
        roundBit = (m.low & topBit) != 0;
        sticky = (m.low << 1) != 0;
    } else if (shift < 64) {
        kept = m.high >> shift;
        roundBit = ((m.high >> (shift - 1)) & 1) != 0;
        sticky = (m.high & ((1ull << (shift - 1)) - 1)) != 0 || m.low != 0;
    } else if (shift == 64) {
        roundBit = true; // high is normalised
        sticky = (m.high << 1) != 0 || m.low != 0;
    }
    // Beyond 64 the value is under half the smallest step: it rounds to zero.

    // The value of one unit of `kept` is 2^unitExponent.
    int64_t unitExponent = static_cast<int64_t>(exponent) - 63 + shift;
    if (roundBit && (sticky || (kept & 1) != 0)) {
        kept += 1;
        if (kept == 0) { // only when shift is 0 and all 64 bits were ones
            kept = topBit;
            unitExponent += 1;
        }
    }
    if (kept == 0) {
        return MakeZero(negative);
    }

    int leadingZeros = std::countl_zero(kept);
    int64_t resultExponent = unitExponent + 63 - leadingZeros;
    if (resultExponent > maxExponent) {
        return MakeSpecial(softInfinite, negative);
    }
    SoftExtended r;
    r.significand = kept << leadingZeros;
    r.exponent = static_cast<int32_t>(resultExponent);
    r.negative = negative ? 1 : 0;
    return r;
}

SoftExtended RoundToExtended(bool negative, int32_t exponent, Wide m)
{
    return RoundToPrecision(negative, exponent, m, 64, extendedMinExponent, extendedMaxExponent);
}

// An IEEE binary format of `precision` significant bits (one hidden) and
// `exponentBits` exponent bits, from its bit pattern. Exact.
SoftExtended FromIeee(uint64_t bits, int precision, int exponentBits)
{
    const int fractionBits = precision - 1;
    const int32_t bias = (1 << (exponentBits - 1)) - 1;
    const uint64_t fraction = bits & ((1ull << fractionBits) - 1);
    const int32_t biased = static_cast<int32_t>((bits >> fractionBits) & ((1u << exponentBits) - 1));
    const bool negative = ((bits >> (fractionBits + exponentBits)) & 1) != 0;

    if (biased == (1 << exponentBits) - 1) {
        return MakeSpecial(fraction == 0 ? softInfinite : softNaN, negative);
    }
    if (biased == 0) {
        if (fraction == 0) {
            return MakeZero(negative);
        }
        // Subnormal: fraction * 2^(1 - bias - fractionBits).
        int leadingZeros = std::countl_zero(fraction);
        SoftExtended r;
        r.significand = fraction << leadingZeros;
        r.exponent = 1 - bias - fractionBits + 63 - leadingZeros;
        r.negative = negative ? 1 : 0;
        return r;
    }
    SoftExtended r;
    r.significand = ((1ull << fractionBits) | fraction) << (64 - precision);
    r.exponent = biased - bias;
    r.negative = negative ? 1 : 0;
    return r;
}

// The bit pattern of the IEEE binary format nearest to value.
uint64_t ToIeee(SoftExtended value, int precision, int exponentBits)
{
    const int fractionBits = precision - 1;
    const int32_t bias = (1 << (exponentBits - 1)) - 1;
    const uint64_t sign = static_cast<uint64_t>(value.negative) << (fractionBits + exponentBits);
    const uint64_t allOnes = (1ull << exponentBits) - 1;

    if (value.kind == softNaN) {
        // A quiet NaN keeps the top of its payload, as the x87 store does.
        uint64_t payload = (value.significand << 1) >> (64 - fractionBits);
        return sign | (allOnes << fractionBits) | payload | (1ull << (fractionBits - 1));
    }
    if (value.kind == softInfinite) {
        return sign | (allOnes << fractionBits);
    }
    if (value.significand == 0) {
        return sign;
    }
    SoftExtended r =
        RoundToPrecision(value.negative != 0, value.exponent, Wide{ value.significand, 0 }, precision, 1 - bias, bias);
    if (r.kind == softInfinite) {
        return sign | (allOnes << fractionBits);
    }
    if (r.significand == 0) {
        return sign;
    }
    if (r.exponent >= 1 - bias) {
        uint64_t fraction = (r.significand >> (64 - precision)) & ((1ull << fractionBits) - 1);
        return sign | (static_cast<uint64_t>(r.exponent + bias) << fractionBits) | fraction;
    }
    // Subnormal: the rounding left no bits below the smallest step.
    int64_t down = static_cast<int64_t>(64 - precision) + (1 - bias) - r.exponent;
    return sign | (r.significand >> down);
}

// The full 128-bit product of two 64-bit numbers, from 32-bit halves.
Wide MultiplyWide(uint64_t a, uint64_t b)
{
    const uint64_t mask = 0xFFFFFFFFull;
    uint64_t a0 = a & mask;
    uint64_t a1 = a >> 32;
    uint64_t b0 = b & mask;
    uint64_t b1 = b >> 32;
    uint64_t p00 = a0 * b0;
    uint64_t p01 = a0 * b1;
    uint64_t p10 = a1 * b0;
    uint64_t p11 = a1 * b1;
    uint64_t middle = (p00 >> 32) + (p01 & mask) + (p10 & mask);
    Wide r;
    r.low = (middle << 32) | (p00 & mask);
    r.high = p11 + (p01 >> 32) + (p10 >> 32) + (middle >> 32);
    return r;
}

// (high * 2^64 + low) / divisor for high < divisor and the divisor's top bit
// set: schoolbook division by 32-bit digits, each digit estimated from the
// divisor's top half and corrected at most twice.
uint64_t DivideWide(uint64_t high, uint64_t low, uint64_t divisor, uint64_t& remainder)
{
    const uint64_t base = 1ull << 32;
    const uint64_t divisorHigh = divisor >> 32;
    const uint64_t divisorLow = divisor & 0xFFFFFFFFull;
    const uint64_t lowHigh = low >> 32;
    const uint64_t lowLow = low & 0xFFFFFFFFull;

    uint64_t digit1 = high / divisorHigh;
    uint64_t estimate = high - digit1 * divisorHigh;
    while (digit1 >= base || digit1 * divisorLow > ((estimate << 32) | lowHigh)) {
        digit1 -= 1;
        estimate += divisorHigh;
        if (estimate >= base) {
            break;
        }
    }
    uint64_t partial = (high << 32) + lowHigh - digit1 * divisor; // below the divisor, so exact mod 2^64

    uint64_t digit0 = partial / divisorHigh;
    estimate = partial - digit0 * divisorHigh;
    while (digit0 >= base || digit0 * divisorLow > ((estimate << 32) | lowLow)) {
        digit0 -= 1;
        estimate += divisorHigh;
        if (estimate >= base) {
            break;
        }
    }
    remainder = (partial << 32) + lowLow - digit0 * divisor;
    return (digit1 << 32) | digit0;
}

}

SoftExtended SoftFromInt(int32_t value)
{
    if (value == 0) {
        return MakeZero(false);
    }
    uint64_t magnitude = value < 0 ? static_cast<uint64_t>(-static_cast<int64_t>(value)) : static_cast<uint64_t>(value);
    int leadingZeros = std::countl_zero(magnitude);
    SoftExtended r;
    r.significand = magnitude << leadingZeros;
    r.exponent = 63 - leadingZeros;
    r.negative = static_cast<uint8_t>(value < 0 ? 1 : 0);
    return r;
}

SoftExtended SoftFromFloat(float value)
{
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return FromIeee(bits, 24, 8);
}

SoftExtended SoftFromDouble(double value)
{
    uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return FromIeee(bits, 53, 11);
}

SoftExtended SoftFromX87Bits(X87Bits bits)
{
    const bool negative = (bits.signAndExponent & 0x8000) != 0;
    const int32_t biased = bits.signAndExponent & 0x7FFF;
    if (biased == 0x7FFF) {
        // Without its leading bit the x87 rejects the value as invalid.
        bool infinite = bits.significand == topBit;
        SoftExtended r = MakeSpecial(infinite ? softInfinite : softNaN, negative);
        if (!infinite) {
            r.significand = bits.significand | 0x4000000000000000ull;
        }
        return r;
    }
    if (biased == 0) {
        if (bits.significand == 0) {
            return MakeZero(negative);
        }
        // Subnormal, or a pseudo-subnormal with the leading bit set: both
        // scale by the smallest exponent.
        int leadingZeros = std::countl_zero(bits.significand);
        SoftExtended r;
        r.significand = bits.significand << leadingZeros;
        r.exponent = extendedMinExponent - leadingZeros;
        r.negative = negative ? 1 : 0;
        return r;
    }
    if ((bits.significand & topBit) == 0) {
        return MakeSpecial(softNaN, true); // an unnormal: invalid operand
    }
    SoftExtended r;
    r.significand = bits.significand;
    r.exponent = biased - 16383;
    r.negative = negative ? 1 : 0;
    return r;
}

X87Bits SoftToX87Bits(SoftExtended value)
{
    X87Bits bits;
    const uint16_t sign = value.negative ? 0x8000 : 0;
    if (value.kind != softFinite) {
        bits.signAndExponent = static_cast<uint16_t>(sign | 0x7FFF);
        bits.significand = value.significand;
        return bits;
    }
    if (value.significand == 0) {
        bits.signAndExponent = sign;
        return bits;
    }
    if (value.exponent >= extendedMinExponent) {
        bits.signAndExponent = static_cast<uint16_t>(sign | (value.exponent + 16383));
        bits.significand = value.significand;
        return bits;
    }
    int64_t down = static_cast<int64_t>(extendedMinExponent) - value.exponent;
    bits.signAndExponent = sign;
    bits.significand = down < 64 ? value.significand >> down : 0;
    return bits;
}

SoftExtended SoftAdd(SoftExtended a, SoftExtended b)
{
    if (a.kind == softNaN || b.kind == softNaN) {
        return a.kind == softNaN ? a : b;
    }
    if (a.kind == softInfinite || b.kind == softInfinite) {
        if (a.kind == softInfinite && b.kind == softInfinite && a.negative != b.negative) {
            return MakeSpecial(softNaN, true);
        }
        return a.kind == softInfinite ? a : b;
    }
    if (a.significand == 0) {
        // Two zeros add to minus zero only when both are negative.
        return b.significand == 0 ? MakeZero(a.negative && b.negative) : b;
    }
    if (b.significand == 0) {
        return a;
    }

    // a is the larger in magnitude.
    if (b.exponent > a.exponent || (b.exponent == a.exponent && b.significand > a.significand)) {
        SoftExtended t = a;
        a = b;
        b = t;
    }
    // b lined up under a: bits shifted out past 128 are kept as a sticky
    // lowest bit, far below where the result rounds.
    const int64_t distance = static_cast<int64_t>(a.exponent) - b.exponent;
    Wide bAligned;
    if (distance == 0) {
        bAligned.high = b.significand;
    } else if (distance < 64) {
        bAligned.high = b.significand >> distance;
        bAligned.low = b.significand << (64 - distance);
    } else if (distance == 64) {
        bAligned.low = b.significand;
    } else if (distance < 128) {
        bAligned.low = b.significand >> (distance - 64);
        if ((b.significand << (128 - distance)) != 0) {
            bAligned.low |= 1;
        }
    } else {
        bAligned.low = 1;
    }

    int32_t exponent = a.exponent;
    Wide sum;
    if (a.negative == b.negative) {
        sum.low = bAligned.low;
        sum.high = a.significand + bAligned.high;
        if (sum.high < a.significand) { // carried out: one bit to the right
            sum.low = (sum.high << 63) | (sum.low >> 1) | (sum.low & 1);
            sum.high = (sum.high >> 1) | topBit;
            exponent += 1;
        }
    } else {
        sum.low = 0 - bAligned.low;
        sum.high = a.significand - bAligned.high - (bAligned.low != 0 ? 1 : 0);
        if (sum.high == 0 && sum.low == 0) {
            return MakeZero(false); // x - x is plus zero when rounding to nearest
        }
        if (sum.high == 0) {
            sum.high = sum.low;
            sum.low = 0;
            exponent -= 64;
        }
        int leadingZeros = std::countl_zero(sum.high);
        if (leadingZeros > 0) {
            sum.high = (sum.high << leadingZeros) | (sum.low >> (64 - leadingZeros));
            sum.low <<= leadingZeros;
            exponent -= leadingZeros;
        }
    }
    return RoundToExtended(a.negative != 0, exponent, sum);
}

SoftExtended SoftSub(SoftExtended a, SoftExtended b)
{
    if (b.kind != softNaN) {
        b.negative = b.negative ? 0 : 1;
    }
    return SoftAdd(a, b);
}

SoftExtended SoftMul(SoftExtended a, SoftExtended b)
{
    const bool negative = a.negative != b.negative;
    if (a.kind == softNaN || b.kind == softNaN) {
        return a.kind == softNaN ? a : b;
    }
    if (a.kind == softInfinite || b.kind == softInfinite) {
        if ((a.kind == softFinite && a.significand == 0) || (b.kind == softFinite && b.significand == 0)) {
            return MakeSpecial(softNaN, true);
        }
        return MakeSpecial(softInfinite, negative);
    }
    if (a.significand == 0 || b.significand == 0) {
        return MakeZero(negative);
    }
    Wide product = MultiplyWide(a.significand, b.significand);
    int32_t exponent = a.exponent + b.exponent;
    if ((product.high & topBit) != 0) {
        exponent += 1;
    } else {
        product.high = (product.high << 1) | (product.low >> 63);
        product.low <<= 1;
    }
    return RoundToExtended(negative, exponent, product);
}

SoftExtended SoftDiv(SoftExtended a, SoftExtended b)
{
    const bool negative = a.negative != b.negative;
    if (a.kind == softNaN || b.kind == softNaN) {
        return a.kind == softNaN ? a : b;
    }
    const bool aZero = a.kind == softFinite && a.significand == 0;
    const bool bZero = b.kind == softFinite && b.significand == 0;
    if ((a.kind == softInfinite && b.kind == softInfinite) || (aZero && bZero)) {
        return MakeSpecial(softNaN, true);
    }
    if (a.kind == softInfinite || bZero) {
        return MakeSpecial(softInfinite, negative);
    }
    if (b.kind == softInfinite || aZero) {
        return MakeZero(negative);
    }

    // 129 quotient bits: one whole bit, then two 64-bit digits, and the
    // remainder as the sticky bit.
    const bool whole = a.significand >= b.significand;
    uint64_t remainder = whole ? a.significand - b.significand : a.significand;
    uint64_t digit1 = DivideWide(remainder, 0, b.significand, remainder);
    uint64_t digit2 = DivideWide(remainder, 0, b.significand, remainder);
    const uint64_t sticky = remainder != 0 ? 1 : 0;

    Wide quotient;
    int32_t exponent = a.exponent - b.exponent;
    if (whole) {
        quotient.high = topBit | (digit1 >> 1);
        quotient.low = (digit1 << 63) | (digit2 >> 1) | (digit2 & 1) | sticky;
    } else {
        quotient.high = digit1;
        quotient.low = digit2 | sticky;
        exponent -= 1;
    }
    return RoundToExtended(negative, exponent, quotient);
}

float SoftToFloat(SoftExtended value)
{
    uint32_t bits = static_cast<uint32_t>(ToIeee(value, 24, 8));
    float result = 0;
    std::memcpy(&result, &bits, sizeof result);
    return result;
}

double SoftToDouble(SoftExtended value)
{
    uint64_t bits = ToIeee(value, 53, 11);
    double result = 0;
    std::memcpy(&result, &bits, sizeof result);
    return result;
}

int32_t SoftToInt(SoftExtended value)
{
    if (value.kind != softFinite || value.exponent >= 31) {
        return INT32_MIN; // the x87's integer indefinite; -2^31 itself lands here too
    }
    if (value.significand == 0 || value.exponent < 0) {
        return 0;
    }
    uint64_t magnitude = value.significand >> (63 - value.exponent);
    return value.negative ? static_cast<int32_t>(-static_cast<int64_t>(magnitude)) : static_cast<int32_t>(magnitude);
}
