// Replays each file given on the command line through the fuzz target, then a fixed number of
// seeded mutations of it, so the target also runs where libFuzzer is not available.
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <random>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

int main(int argc, char** argv) {
    constexpr int kMutations = 5000;
    for (int i = 1; i < argc; ++i) {
        std::ifstream in(argv[i], std::ios::binary);
        if (!in) {
            std::fprintf(stderr, "cannot read %s\n", argv[i]);
            return 1;
        }
        const std::vector<uint8_t> seed((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        LLVMFuzzerTestOneInput(seed.data(), seed.size());
        std::mt19937 random(static_cast<uint32_t>(seed.size()));
        for (int round = 0; round < kMutations && !seed.empty(); ++round) {
            std::vector<uint8_t> bytes = seed;
            const int changes = 1 + static_cast<int>(random() % 16);
            for (int k = 0; k < changes; ++k) {
                const size_t at = random() % bytes.size();
                switch (random() % 3) {
                    case 0: bytes[at] = static_cast<uint8_t>(random()); break;
                    case 1: bytes[at] ^= static_cast<uint8_t>(1u << (random() % 8)); break;
                    default: bytes.resize(at + 1); break;
                }
            }
            LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
        }
    }
    return 0;
}
