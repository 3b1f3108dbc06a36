// The number format the motion rules compute in: the x87 80-bit extended
// format, a 64-bit significand rounded to nearest-even. Where a step lands
// just under a whole number decides whether something moves a pixel, so
// every processor has to compute exactly what an x87 unit computes.
//
// What is promised: for finite values and infinities, the same bits as the
// x87 (value, sign, rounding, overflow to infinity, subnormals). A NaN is
// promised only as "a NaN": for two NaN operands the x87 returns the one
// with the larger payload and the software path the first, and the rules
// never make a NaN, so payloads are not kept alike.
//
// Where long double is that format (amd64, i386) Extended is long double
// and the Ext* functions are the plain operators. Elsewhere long double is
// binary128, double or double-double, and Extended is SoftExtended, the
// same format computed with integers. The software path is built on every
// processor so that it can be checked against the hardware one.
#pragma once
#include <cfloat>
#include <cstdint>

// Finite values are kept normalised (bit 63 of the significand set) with an
// exponent that may go below the format's smallest; such values carry no
// bits below the format's smallest step, so they are exactly its subnormals.
struct SoftExtended {
    uint64_t significand = 0; // zero only for zero
    int32_t exponent = 0;     // value = significand * 2^(exponent - 63)
    uint8_t negative = 0;
    uint8_t kind = 0; // softFinite, softInfinite or softNaN
};

constexpr uint8_t softFinite = 0;
constexpr uint8_t softInfinite = 1;
constexpr uint8_t softNaN = 2;

// The format as the x87 stores it in memory: the significand with its
// leading bit, then the sign and the exponent biased by 16383.
struct X87Bits {
    uint64_t significand = 0;
    uint16_t signAndExponent = 0;
};

// Conversions into the format are exact.
SoftExtended SoftFromInt(int32_t value);
SoftExtended SoftFromFloat(float value);
SoftExtended SoftFromDouble(double value);
SoftExtended SoftFromX87Bits(X87Bits bits);

// Each rounds its exact result once to the nearest value, ties to even.
SoftExtended SoftAdd(SoftExtended a, SoftExtended b);
SoftExtended SoftSub(SoftExtended a, SoftExtended b);
SoftExtended SoftMul(SoftExtended a, SoftExtended b);
SoftExtended SoftDiv(SoftExtended a, SoftExtended b);

// Rounded once from the 64-bit significand, to nearest, ties to even.
float SoftToFloat(SoftExtended value);
double SoftToDouble(SoftExtended value);
// Truncated toward zero; out of range or NaN gives INT32_MIN as the x87 does.
int32_t SoftToInt(SoftExtended value);
X87Bits SoftToX87Bits(SoftExtended value);

#if LDBL_MANT_DIG == 64 && LDBL_MAX_EXP == 16384 && !defined(BRICKFALL_SOFT_EXTENDED)

constexpr bool extendedIsNative = true;
using Extended = long double;

inline Extended ExtFromInt(int32_t value)
{
    return static_cast<long double>(value);
}
inline Extended ExtFromFloat(float value)
{
    return static_cast<long double>(value);
}
inline Extended ExtFromDouble(double value)
{
    return static_cast<long double>(value);
}
inline Extended ExtAdd(Extended a, Extended b)
{
    return a + b;
}
inline Extended ExtSub(Extended a, Extended b)
{
    return a - b;
}
inline Extended ExtMul(Extended a, Extended b)
{
    return a * b;
}
inline Extended ExtDiv(Extended a, Extended b)
{
    return a / b;
}
inline float ExtToFloat(Extended value)
{
    return static_cast<float>(value);
}
inline double ExtToDouble(Extended value)
{
    return static_cast<double>(value);
}
inline int32_t ExtToInt(Extended value)
{
    return static_cast<int32_t>(value);
}

#else

constexpr bool extendedIsNative = false;
using Extended = SoftExtended;

inline Extended ExtFromInt(int32_t value)
{
    return SoftFromInt(value);
}
inline Extended ExtFromFloat(float value)
{
    return SoftFromFloat(value);
}
inline Extended ExtFromDouble(double value)
{
    return SoftFromDouble(value);
}
inline Extended ExtAdd(Extended a, Extended b)
{
    return SoftAdd(a, b);
}
inline Extended ExtSub(Extended a, Extended b)
{
    return SoftSub(a, b);
}
inline Extended ExtMul(Extended a, Extended b)
{
    return SoftMul(a, b);
}
inline Extended ExtDiv(Extended a, Extended b)
{
    return SoftDiv(a, b);
}
inline float ExtToFloat(Extended value)
{
    return SoftToFloat(value);
}
inline double ExtToDouble(Extended value)
{
    return SoftToDouble(value);
}
inline int32_t ExtToInt(Extended value)
{
    return SoftToInt(value);
}

#endif
