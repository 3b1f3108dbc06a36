#include "game/extended.h"
#include "app/main_loop.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace {

// The hardware x87 format, when this processor has it, to check the
// software path against.
#if LDBL_MANT_DIG == 64 && LDBL_MAX_EXP == 16384
constexpr bool nativeIsX87 = true;

long double NativeFromBits(X87Bits bits)
{
    long double value = 0;
    std::memcpy(&value, &bits.significand, 8);
    std::memcpy(reinterpret_cast<unsigned char*>(&value) + 8, &bits.signAndExponent, 2);
    return value;
}

X87Bits BitsFromNative(long double value)
{
    X87Bits bits;
    std::memcpy(&bits.significand, &value, 8);
    std::memcpy(&bits.signAndExponent, reinterpret_cast<const unsigned char*>(&value) + 8, 2);
    return bits;
}
#else
constexpr bool nativeIsX87 = false;

long double NativeFromBits(X87Bits)
{
    return 0;
}

X87Bits BitsFromNative(long double)
{
    return X87Bits();
}
#endif

// A fixed-seed generator of our own, so every processor and library draws
// the same operands.
struct Random {
    uint64_t state = 0x9E3779B97F4A7C15ull;
};

uint64_t Next(Random& r)
{
    r.state += 0x9E3779B97F4A7C15ull;
    uint64_t z = r.state;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

uint32_t Below(Random& r, uint32_t n)
{
    return static_cast<uint32_t>(Next(r) % n);
}

// One value both ways: computed in software, and on the x87 where there is one.
struct Both {
    SoftExtended soft;
    long double native = 0;
};

bool IsNaN(X87Bits bits)
{
    return (bits.signAndExponent & 0x7FFF) == 0x7FFF && bits.significand != (1ull << 63);
}

// Counts the operations compared and the first few that differ.
struct Tally {
    uint64_t compared = 0;
    uint64_t differences = 0;
};

void Report(Tally& t, bool same, const char* what, const Both& a, const Both& b)
{
    t.compared += 1;
    if (same) {
        return;
    }
    t.differences += 1;
    if (t.differences <= 10) {
        X87Bits ab = SoftToX87Bits(a.soft);
        X87Bits bb = SoftToX87Bits(b.soft);
        ADD_FAILURE() << what << " differs for operands " << std::hex << ab.signAndExponent << ":" << ab.significand
                      << " and " << bb.signAndExponent << ":" << bb.significand;
    }
}

// NaNs compare only as NaNs: the header promises no more of them.
bool SameValue(SoftExtended soft, long double native)
{
    X87Bits s = SoftToX87Bits(soft);
    X87Bits n = BitsFromNative(native);
    if (IsNaN(s) || IsNaN(n)) {
        return IsNaN(s) && IsNaN(n);
    }
    return s.significand == n.significand && s.signAndExponent == n.signAndExponent;
}

template <typename T> bool SameBits(T a, T b)
{
    if (std::isnan(a) || std::isnan(b)) {
        return std::isnan(a) && std::isnan(b);
    }
    uint64_t aBits = 0;
    uint64_t bBits = 0;
    std::memcpy(&aBits, &a, sizeof a);
    std::memcpy(&bBits, &b, sizeof b);
    return aBits == bBits;
}

// Every way a result leaves the format, compared.
void CheckConversions(Tally& t, const Both& r, const Both& a, const Both& b)
{
    Report(t, SameValue(r.soft, r.native), "the result", a, b);
    Report(t, SameBits(SoftToDouble(r.soft), static_cast<double>(r.native)), "to double", a, b);
    Report(t, SameBits(SoftToFloat(r.soft), static_cast<float>(r.native)), "to float", a, b);
    // Outside the int32 range the conversion is undefined in C++.
    if (r.native > -2147483649.0L && r.native < 2147483648.0L) {
        Report(t, SoftToInt(r.soft) == static_cast<int32_t>(r.native), "to int", a, b);
    }
}

enum Operation { opAdd, opSub, opMul, opDiv, opCount };

Both Apply(int op, const Both& a, const Both& b)
{
    switch (op) {
    case opAdd:
        return { SoftAdd(a.soft, b.soft), a.native + b.native };
    case opSub:
        return { SoftSub(a.soft, b.soft), a.native - b.native };
    case opMul:
        return { SoftMul(a.soft, b.soft), a.native * b.native };
    default:
        return { SoftDiv(a.soft, b.soft), a.native / b.native };
    }
}

void CheckAll(Tally& t, const Both& a, const Both& b)
{
    for (int op = 0; op < opCount; op++) {
        CheckConversions(t, Apply(op, a, b), a, b);
    }
}

Both FromBits(uint16_t signAndExponent, uint64_t significand)
{
    X87Bits bits{ significand, signAndExponent };
    return { SoftFromX87Bits(bits), NativeFromBits(bits) };
}

Both FromInt(int32_t v)
{
    return { SoftFromInt(v), static_cast<long double>(v) };
}

Both FromFloat(float v)
{
    return { SoftFromFloat(v), static_cast<long double>(v) };
}

Both FromDouble(double v)
{
    return { SoftFromDouble(v), static_cast<long double>(v) };
}

double DoubleFromBits(uint64_t bits)
{
    double d = 0;
    std::memcpy(&d, &bits, sizeof d);
    return d;
}

float FloatFromBits(uint32_t bits)
{
    float f = 0;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

// The frame length the game derives from a frame's milliseconds.
Both FrameDelta(int32_t ms)
{
    SoftExtended soft = SoftMul(SoftFromInt(ms), SoftFromDouble(0.1));
    return FromFloat(SoftToFloat(soft));
}

// An operand: random bit patterns of every source format, and the values
// the rules meet, at random.
Both RandomOperand(Random& r)
{
    switch (Below(r, 10)) {
    case 0:
        return FromDouble(DoubleFromBits(Next(r)));
    case 1:
        return FromFloat(FloatFromBits(static_cast<uint32_t>(Next(r))));
    case 2:
        return FromInt(static_cast<int32_t>(static_cast<uint32_t>(Next(r))));
    case 3: { // any finite x87 value with its leading bit, subnormals included
        uint16_t exponent = static_cast<uint16_t>(Below(r, 0x7FFF));
        uint64_t significand = Next(r);
        significand = exponent == 0 ? significand >> Below(r, 64) : significand | (1ull << 63);
        return FromBits(static_cast<uint16_t>(exponent | (Below(r, 2) << 15)), significand);
    }
    case 4: { // near the ends of the range, where results overflow or underflow
        // One draw a statement: the order of arguments is not fixed, and
        // every processor must draw the same operands.
        uint32_t low = Below(r, 2);
        uint32_t distance = Below(r, 70);
        uint32_t sign = Below(r, 2) << 15;
        uint64_t significand = Next(r) | (1ull << 63);
        return FromBits(static_cast<uint16_t>((low ? 1 + distance : 0x7FFE - distance) | sign), significand);
    }
    case 5:
        return FrameDelta(static_cast<int32_t>(1 + Below(r, 1000)));
    case 6:
        return FromFloat(static_cast<float>(Below(r, 500)));
    case 7:
        return FromInt(static_cast<int32_t>(Below(r, 601)) - 300);
    case 8: { // a whole number, or a few steps above or below one
        Both whole = FromInt(static_cast<int32_t>(Below(r, 2001)) - 1000);
        if (whole.soft.significand == 0) {
            return whole;
        }
        X87Bits bits = SoftToX87Bits(whole.soft);
        bits.significand += static_cast<uint64_t>(static_cast<int64_t>(Below(r, 7)) - 3);
        if ((bits.significand & (1ull << 63)) == 0) {
            bits.significand = ~0ull;
            bits.signAndExponent = static_cast<uint16_t>(bits.signAndExponent - 1);
        }
        return FromBits(bits.signAndExponent, bits.significand);
    }
    default: {
        const double constants[] = { 0.1, 1.2, 0.5, 200, 5, 236, 360, -1, 1e-300, 1e300 };
        return FromDouble(constants[Below(r, 10)]);
    }
    }
}

// Values whose rounding to 64 bits, to double or to float is exactly
// halfway, or one step either side: significands with all the bits below a
// rounding point chosen, above an even or odd kept part.
TEST(Extended, SoftwareMatchesTheX87AtEveryRoundingEdge)
{
    if (!nativeIsX87) {
        GTEST_SKIP() << "this processor has no x87 format to compare with";
    }
    Tally t;
    const uint64_t heads[] = { 1ull << 63,
                               (1ull << 63) | (1ull << 11),
                               ~0ull,
                               0xCCCCCCCCCCCCD000ull,
                               0x8000010000000000ull,
                               (1ull << 63) | (1ull << 40) };
    const int points[] = { 1, 11, 40, 64 };
    const uint16_t exponents[] = { 0x3FFF,
                                   0x3FFF + 31,
                                   0x3FFF - 1,
                                   0x3FFF + 1023,
                                   0x3FFF - 1022,
                                   0x3FFF - 1040,
                                   0x3FFF + 127,
                                   0x3FFF - 126,
                                   0x3FFF - 140,
                                   0x7FFE,
                                   1,
                                   0 };
    for (uint64_t head : heads) {
        for (int point : points) {
            for (int tail = 0; tail < 6; tail++) {
                uint64_t below = point == 64 ? 0 : (1ull << (point - 1));
                uint64_t significand = point == 64 ? head : (head & ~((below << 1) - 1));
                if (tail == 1)
                    significand |= below; // halfway
                else if (tail == 2)
                    significand |= below | 1; // just above
                else if (tail == 3 && point > 1)
                    significand |= below - 1; // just below
                else if (tail == 4)
                    significand |= (below << 1) - 1;
                else if (tail == 5 && point < 64)
                    significand |= 1ull << point;
                for (uint16_t exponent : exponents) {
                    for (int signBit : { 0, 0x8000 }) {
                        const uint16_t sign = static_cast<uint16_t>(signBit);
                        uint64_t s = exponent == 0 ? significand >> 3 : significand | (1ull << 63);
                        Both x = FromBits(static_cast<uint16_t>(exponent | sign), s);
                        Both one = FromInt(1);
                        CheckConversions(t, x, x, one);
                        CheckAll(t, x, one);
                        // Sums and products whose exact result needs one bit
                        // more than the format has: halfway cases of rounding
                        // to 64 bits.
                        Both half =
                            FromBits(static_cast<uint16_t>((exponent > 64 ? exponent - 64 : 0) | sign), 1ull << 63);
                        CheckAll(t, x, half);
                        CheckAll(t, x, FromBits(static_cast<uint16_t>(0x3FFF | sign), (1ull << 63) | 1));
                        CheckAll(t, x, FromBits(0x3FFF, ~0ull));
                        CheckAll(t, x, x);
                        // Far smaller operands, whose lowest bits fall beyond
                        // the 128 that the sum holds.
                        for (int distance : { 63, 64, 65, 66, 127, 128, 129 }) {
                            if (exponent > distance) {
                                uint16_t small = static_cast<uint16_t>((exponent - distance) | sign);
                                CheckAll(t, x, FromBits(small, (1ull << 63) | 1));
                                CheckAll(t, x, FromBits(small, ~0ull));
                            }
                        }
                    }
                }
            }
        }
    }
    // Significands that share their top halves, where a quotient digit
    // estimated from the top half alone comes out too large.
    const uint64_t halves[] = { 0xFFFFFFFF00000000ull,
                                0xFFFFFFFF00000001ull,
                                ~0ull,
                                1ull << 63,
                                0x8000000080000000ull,
                                0x80000000FFFFFFFFull,
                                0xC000000000000000ull,
                                0xC00000007FFFFFFFull,
                                0xC0000000FFFFFFFFull };
    for (uint64_t a : halves) {
        for (uint64_t b : halves) {
            CheckAll(t, FromBits(0x3FFF, a), FromBits(0x3FFF, b));
        }
    }
    // Zeros, infinities and NaNs against everything else.
    const Both specials[] = { FromDouble(0.0), FromDouble(-0.0), FromDouble(HUGE_VAL), FromDouble(-HUGE_VAL),
                              FromDouble(NAN), FromInt(3),       FromDouble(-2.5),     FromBits(0x0000, 1) };
    for (const Both& a : specials) {
        for (const Both& b : specials) {
            CheckAll(t, a, b);
        }
    }
    EXPECT_EQ(t.differences, 0u) << "of " << t.compared;
}

// The arithmetic of the rules with the inputs they meet: every frame length
// the game plays as one step and longer ones, every falling brick's height.
TEST(Extended, SoftwareMatchesTheX87InTheRules)
{
    if (!nativeIsX87) {
        GTEST_SKIP() << "this processor has no x87 format to compare with";
    }
    Tally t;
    for (int32_t ms = 1; ms <= 1000; ms++) {
        Both msBoth = FromInt(ms);
        Both product = Apply(opMul, msBoth, FromDouble(0.1));
        CheckConversions(t, product, msBoth, msBoth);
        Both delta = FrameDelta(ms);
        Report(t, SoftToFloat(delta.soft) == FrameDeltaFromMs(ms), "the game's frame delta", msBoth, msBoth);

        // The ball, one step of each direction, and the bat.
        Both step = Apply(opMul, delta, FromDouble(1.2));
        CheckConversions(t, step, delta, delta);
        for (int32_t direction = -2; direction <= 2; direction++) {
            CheckConversions(t, Apply(opMul, FromInt(direction), step), step, step);
        }
        CheckConversions(t, Apply(opMul, delta, FromInt(5)), delta, delta);

        // A falling brick at every height it can be at.
        for (int32_t height = 0; height <= 416; height++) {
            Both y = FromFloat(static_cast<float>(height));
            Both fall = Apply(opAdd, y, FromInt(1));
            fall = Apply(opDiv, fall, FromInt(200));
            fall = Apply(opAdd, fall, FromInt(2));
            CheckConversions(t, Apply(opMul, fall, delta), y, delta);
        }
    }

    // The menu's wave: each letter's phase advanced frame by frame, at frame
    // lengths drawn from the range the game plays.
    Random r;
    for (int letter = 0; letter < 11; letter++) {
        double phase = 0;
        for (int frame = 0; frame < 20000; frame++) {
            Both delta = FrameDelta(static_cast<int32_t>(10 + Below(r, 32)));
            Both phaseBoth = FromDouble(phase);
            Both angle = Apply(opAdd, FromInt(letter), phaseBoth);
            CheckConversions(t, angle, phaseBoth, phaseBoth);
            Both sine = FromDouble(std::sin(SoftToDouble(angle.soft)));
            Both wave = Apply(opMul, FromInt(5), sine);
            CheckConversions(t, Apply(opAdd, FromInt(236), wave), wave, wave);
            Both next = Apply(opAdd, phaseBoth, Apply(opMul, delta, FromDouble(0.1)));
            CheckConversions(t, next, phaseBoth, delta);
            phase = SoftToDouble(next.soft);
            if (phase >= 360)
                phase = 0;
        }
    }
    EXPECT_EQ(t.differences, 0u) << "of " << t.compared;
}

TEST(Extended, SoftwareMatchesTheX87OnRandomOperands)
{
    if (!nativeIsX87) {
        GTEST_SKIP() << "this processor has no x87 format to compare with";
    }
    Tally t;
    Random r;
    const int pairs = 5000000;
    for (int i = 0; i < pairs; i++) {
        Both a = RandomOperand(r);
        Both b = RandomOperand(r);
        Report(t, SameValue(a.soft, a.native), "an operand", a, b);
        CheckConversions(t, Apply(i % opCount, a, b), a, b);
    }
    EXPECT_EQ(t.differences, 0u) << "of " << t.compared;
}

// What the software path computes on the random operands and in the rules,
// folded into one number. The number was taken where the path matches the
// x87 exactly (the tests above), so any processor that gets it computes
// exactly what the x87 computes.
TEST(Extended, SoftwareGivesTheSameResultsOnEveryProcessor)
{
    uint64_t hash = 14695981039346656037ull;
    auto fold = [&hash](uint64_t v) { hash = (hash ^ v) * 1099511628211ull; };
    // A NaN counts only as a NaN: its payload may change on the way through
    // a processor's floating-point registers.
    auto foldValue = [&fold](SoftExtended x) {
        if (x.kind == softNaN) {
            fold(0x7FFF);
            return;
        }
        X87Bits bits = SoftToX87Bits(x);
        fold(bits.significand);
        fold(bits.signAndExponent);
        double d = SoftToDouble(x);
        uint64_t db = 0;
        std::memcpy(&db, &d, sizeof db);
        fold(db);
        float f = SoftToFloat(x);
        uint32_t fb = 0;
        std::memcpy(&fb, &f, sizeof fb);
        fold(fb);
        fold(static_cast<uint32_t>(SoftToInt(x)));
    };
    Random r;
    for (int i = 0; i < 1000000; i++) {
        Both a = RandomOperand(r);
        Both b = RandomOperand(r);
        foldValue(a.soft);
        foldValue(Apply(i % opCount, a, b).soft);
    }
    for (int32_t ms = 1; ms <= 1000; ms++) {
        SoftExtended delta = FrameDelta(ms).soft;
        foldValue(SoftMul(delta, SoftFromDouble(1.2)));
        for (int32_t height = 0; height <= 416; height += 8) {
            SoftExtended fall =
                SoftAdd(SoftDiv(SoftAdd(SoftFromInt(height), SoftFromInt(1)), SoftFromInt(200)), SoftFromInt(2));
            foldValue(SoftMul(fall, delta));
        }
    }
    EXPECT_EQ(hash, 14041371788560858423ull);
}

// What the rules rely on, written out: the frame length of 25 ms is 2.5
// exactly, 2.5 * 1.2 lands just under 3, so a ball of direction 2 moves 5
// pixels; and a value a hair above a float halfway point rounds up, which a
// detour through double would lose.
TEST(Extended, KnownResultsOfTheRules)
{
    EXPECT_EQ(FrameDeltaFromMs(25), 2.5f);
    Extended step = ExtMul(ExtFromFloat(2.5f), ExtFromDouble(1.2));
    EXPECT_EQ(ExtToInt(step), 2);
    EXPECT_EQ(ExtToInt(ExtMul(ExtFromInt(2), step)), 5);
    EXPECT_EQ(ExtToInt(ExtMul(ExtFromInt(-2), step)), -5);

    SoftExtended soft = SoftMul(SoftFromFloat(2.5f), SoftFromDouble(1.2));
    X87Bits bits = SoftToX87Bits(soft);
    EXPECT_EQ(bits.signAndExponent, 0x4000);
    EXPECT_EQ(bits.significand, 0xBFFFFFFFFFFFFE00ull);

    X87Bits third = SoftToX87Bits(SoftDiv(SoftFromInt(1), SoftFromInt(3)));
    EXPECT_EQ(third.signAndExponent, 0x3FFD);
    EXPECT_EQ(third.significand, 0xAAAAAAAAAAAAAAABull);

    // 1 + 2^-24 + 2^-60: through double it would become the tie 1 + 2^-24
    // and round to 1.
    SoftExtended nearHalf = SoftFromX87Bits(X87Bits{ (1ull << 63) | (1ull << 39) | (1ull << 3), 0x3FFF });
    EXPECT_EQ(SoftToFloat(nearHalf), 1.0f + 0x1p-23f);
    EXPECT_EQ(SoftToFloat(SoftFromX87Bits(X87Bits{ (1ull << 63) | (1ull << 39), 0x3FFF })), 1.0f);

    const struct {
        double value;
        int32_t truncated;
    } truncations[] = {
        { -0.5, 0 },        { -1.999, -1 },    { 2147483647.9, 2147483647 }, { -2147483648.5, INT32_MIN },
        { 3e9, INT32_MIN }, { NAN, INT32_MIN }
    };
    for (const auto& c : truncations) {
        EXPECT_EQ(SoftToInt(SoftFromDouble(c.value)), c.truncated) << c.value;
    }
}

}
