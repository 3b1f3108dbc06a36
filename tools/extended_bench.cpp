// What the software extended arithmetic costs per operation: the path that
// processors without an x87 unit take for every motion step of the rules.
// The hardware path is timed beside it where there is one.
//
// Run: build/tools/extended_bench
#include "game/extended.h"

#include <benchmark/benchmark.h>

#include <cfloat>
#include <cstdint>
#include <vector>

namespace {

constexpr int operandCount = 1024;

// Values of the sizes the rules meet: frame lengths, speeds, heights.
std::vector<double> Operands()
{
    std::vector<double> values;
    uint64_t state = 0x2545F4914F6CDD1Dull;
    for (int i = 0; i < operandCount; i++) {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        values.push_back(static_cast<double>(state % 100000) / 100.0 + 0.01);
    }
    return values;
}

std::vector<SoftExtended> SoftOperands()
{
    std::vector<SoftExtended> values;
    for (double d : Operands()) {
        values.push_back(SoftFromDouble(d));
    }
    return values;
}

template <SoftExtended (*Operation)(SoftExtended, SoftExtended)> void SoftBinary(benchmark::State& state)
{
    const std::vector<SoftExtended> values = SoftOperands();
    size_t i = 0;
    for (auto _ : state) { // NOLINT(clang-analyzer-deadcode.DeadStores): the benchmark's loop counter is never read
        SoftExtended r = Operation(values[i], values[i + 1]);
        benchmark::DoNotOptimize(r);
        i = (i + 2) % operandCount;
    }
    state.SetItemsProcessed(state.iterations());
}

void SoftAddition(benchmark::State& state)
{
    SoftBinary<SoftAdd>(state);
}
void SoftMultiplication(benchmark::State& state)
{
    SoftBinary<SoftMul>(state);
}
void SoftDivision(benchmark::State& state)
{
    SoftBinary<SoftDiv>(state);
}

void SoftFromDoubleAndFloat(benchmark::State& state)
{
    const std::vector<double> values = Operands();
    size_t i = 0;
    for (auto _ : state) { // NOLINT(clang-analyzer-deadcode.DeadStores): the benchmark's loop counter is never read
        SoftExtended a = SoftFromDouble(values[i]);
        SoftExtended b = SoftFromFloat(static_cast<float>(values[i]));
        SoftExtended c = SoftFromInt(static_cast<int32_t>(i));
        benchmark::DoNotOptimize(a);
        benchmark::DoNotOptimize(b);
        benchmark::DoNotOptimize(c);
        i = (i + 1) % operandCount;
    }
    state.SetItemsProcessed(3 * state.iterations());
}

void SoftToDoubleFloatAndInt(benchmark::State& state)
{
    const std::vector<SoftExtended> values = SoftOperands();
    size_t i = 0;
    for (auto _ : state) { // NOLINT(clang-analyzer-deadcode.DeadStores): the benchmark's loop counter is never read
        double d = SoftToDouble(values[i]);
        float f = SoftToFloat(values[i]);
        int32_t n = SoftToInt(values[i]);
        benchmark::DoNotOptimize(d);
        benchmark::DoNotOptimize(f);
        benchmark::DoNotOptimize(n);
        i = (i + 1) % operandCount;
    }
    state.SetItemsProcessed(3 * state.iterations());
}

// One ball step as the rules compute it: frame length times 1.2, times the
// direction, truncated; through the software path and through Extended.
void SoftBallStep(benchmark::State& state)
{
    const std::vector<double> values = Operands();
    size_t i = 0;
    for (auto _ : state) { // NOLINT(clang-analyzer-deadcode.DeadStores): the benchmark's loop counter is never read
        SoftExtended step = SoftMul(SoftFromFloat(static_cast<float>(values[i])), SoftFromDouble(1.2));
        int32_t moved = SoftToInt(SoftMul(SoftFromInt(2), step));
        benchmark::DoNotOptimize(moved);
        i = (i + 1) % operandCount;
    }
    state.SetItemsProcessed(state.iterations());
}

void ExtendedBallStep(benchmark::State& state)
{
    const std::vector<double> values = Operands();
    size_t i = 0;
    for (auto _ : state) { // NOLINT(clang-analyzer-deadcode.DeadStores): the benchmark's loop counter is never read
        Extended step = ExtMul(ExtFromFloat(static_cast<float>(values[i])), ExtFromDouble(1.2));
        int32_t moved = ExtToInt(ExtMul(ExtFromInt(2), step));
        benchmark::DoNotOptimize(moved);
        i = (i + 1) % operandCount;
    }
    state.SetItemsProcessed(state.iterations());
}

}

BENCHMARK(SoftAddition);
BENCHMARK(SoftMultiplication);
BENCHMARK(SoftDivision);
BENCHMARK(SoftFromDoubleAndFloat);
BENCHMARK(SoftToDoubleFloatAndInt);
BENCHMARK(SoftBallStep);
BENCHMARK(ExtendedBallStep);

BENCHMARK_MAIN();
