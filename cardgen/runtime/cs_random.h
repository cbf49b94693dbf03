// The random source of the card generator: the classic linear congruential generator with one state
// per thread, seeded from the clock in seconds times a process-wide seed counter (mixed with fresh
// entropy unless a test has fixed the clock).
#pragma once
#include <cstdint>

namespace pelgrum {

class CSRandom {
  public:
    CSRandom();
    virtual ~CSRandom() = default;

    // Seeds the calling thread from the clock and the seed counter, which then grows by one.
    static void Reseed();
    // One draw from [min, max) by the generator's scaling rule (truncation toward zero).
    static int32_t Next(int32_t min, int32_t max);
    // The next raw generator value, 0 .. 32767.
    static int32_t NextRaw();
    // Sets the calling thread's generator state.
    static void Seed(uint32_t seed);
};

// Test seam: while set, the calling thread's draws come from this source instead of the generator.
class RandomSource {
  public:
    virtual ~RandomSource() = default;
    virtual int32_t Next(int32_t min, int32_t max) = 0;
    virtual int32_t NextRaw() = 0;
};
// Null restores the generator; returns the source it replaces.
RandomSource* SetThreadRandomSource(RandomSource* source);

// Test seams: a fixed clock makes whole cards reproducible; the counter can be read and set.
using SecondsClock = int64_t (*)();
void SetRandomClock(SecondsClock clock);  // null restores the real clock
int32_t SeedCounter();
void SetSeedCounter(int32_t value);

}  // namespace pelgrum
