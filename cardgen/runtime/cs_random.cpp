#include "cardgen/runtime/cs_random.h"

#include <atomic>
#include <ctime>
#include <random>

namespace pelgrum {

namespace {

thread_local uint32_t t_state = 1;
thread_local RandomSource* t_source = nullptr;
std::atomic<int32_t> g_srandCount{1};
std::atomic<SecondsClock> g_clock{nullptr};

// Constructed at load, as the library's two static random sources are: the first call then finds
// the seed counter at 3.
const CSRandom s_loadSeedA;
const CSRandom s_loadSeedB;

}  // namespace

CSRandom::CSRandom() {
    Reseed();
}

void CSRandom::Reseed() {
    const SecondsClock clock = g_clock.load();
    const uint32_t t = static_cast<uint32_t>(clock ? clock() : static_cast<int64_t>(std::time(nullptr)));
    const uint32_t count = static_cast<uint32_t>(g_srandCount.fetch_add(1));
    // The clock and the counter alone repeat: two processes that start in the same second (the
    // program and a stand-in making the sets of one job) would draw the same cards. Outside tests,
    // which fix the clock to reproduce cards, every seed takes fresh entropy as well.
    Seed(clock ? t * count : t * count ^ std::random_device()());
}

void CSRandom::Seed(uint32_t seed) {
    t_state = seed;
}

int32_t CSRandom::NextRaw() {
    if (t_source) return t_source->NextRaw();
    t_state = t_state * 214013u + 2531011u;
    return static_cast<int32_t>((t_state >> 16) & 32767u);
}

int32_t CSRandom::Next(int32_t min, int32_t max) {
    if (t_source) return t_source->Next(min, max);
    double r = NextRaw();
    double value = r * (1.0 / 32768.0) * (static_cast<double>(max) - min) + min;
    return static_cast<int32_t>(value);
}

RandomSource* SetThreadRandomSource(RandomSource* source) {
    RandomSource* previous = t_source;
    t_source = source;
    return previous;
}

void SetRandomClock(SecondsClock clock) {
    g_clock.store(clock);
}

int32_t SeedCounter() {
    return g_srandCount.load();
}

void SetSeedCounter(int32_t value) {
    g_srandCount.store(value);
}

}  // namespace pelgrum
