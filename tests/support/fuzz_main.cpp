// Runs a fuzz target without a fuzzing engine: every file named on the command line, then a fixed
// number of inputs derived from them by seeded random mutation. Deterministic and bounded, so the
// target runs in every test pass (and under the sanitizers); the same target links with libFuzzer.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

std::string Mutate(std::string input, std::mt19937& rng) {
    std::uniform_int_distribution<int> byte(0, 255);
    int edits = 1 + static_cast<int>(rng() % 8);
    for (int i = 0; i < edits; ++i) {
        size_t at = input.empty() ? 0 : rng() % input.size();
        switch (rng() % 5) {
            case 0:
                if (!input.empty()) input[at] = static_cast<char>(byte(rng));
                break;
            case 1:
                input.insert(at, 1, static_cast<char>(byte(rng)));
                break;
            case 2:
                if (!input.empty()) input.erase(at, 1 + rng() % 4);
                break;
            case 3:
                if (!input.empty()) input.insert(at, input.substr(at, 1 + rng() % 16));
                break;
            default:
                input.resize(at);
                break;
        }
    }
    return input;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> seeds{std::string()};
    for (int i = 1; i < argc; ++i) {
        std::ifstream in(argv[i], std::ios::binary);
        if (!in) {
            std::fprintf(stderr, "cannot read %s\n", argv[i]);
            return 2;
        }
        seeds.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    const char* runsText = std::getenv("KVR_FUZZ_RUNS");
    int runs = runsText ? std::atoi(runsText) : 5000;
    std::mt19937 rng(12345);
    for (const std::string& seed : seeds)
        LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(seed.data()), seed.size());
    for (int i = 0; i < runs; ++i) {
        std::string input = Mutate(seeds[rng() % seeds.size()], rng);
        LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(input.data()), input.size());
    }
    std::printf("%d inputs, no crash\n", runs + static_cast<int>(seeds.size()));
    return 0;
}
