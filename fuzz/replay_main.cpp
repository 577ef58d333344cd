// Runs a fuzz target over saved inputs in ordinary builds, so every input that
// once found a bug keeps being tested without libFuzzer.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int* argc, char*** argv);

namespace fs = std::filesystem;

int main(int argc, char** argv)
{
    if (LLVMFuzzerInitialize)
        LLVMFuzzerInitialize(&argc, &argv);

    std::vector<fs::path> entradas;
    for (int i = 1; i < argc; ++i) {
        const fs::path p(argv[i]);
        std::error_code ec;
        if (fs::is_directory(p, ec)) {
            for (const auto& e : fs::recursive_directory_iterator(p))
                if (e.is_regular_file())
                    entradas.push_back(e.path());
        } else if (fs::is_regular_file(p, ec)) {
            entradas.push_back(p);
        } else {
            std::fprintf(stderr, "replay: %s: no such file or directory\n", argv[i]);
            return 2;
        }
    }
    // A fixed order makes a failure reproducible run after run.
    std::sort(entradas.begin(), entradas.end());

    size_t corridas = 0;
    for (const auto& p : entradas) {
        std::ifstream in(p, std::ios::binary);
        if (!in) {
            std::fprintf(stderr, "replay: cannot read %s\n", p.c_str());
            return 2;
        }
        const std::vector<char> bytes {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        // libFuzzer never hands over a null pointer, not even for the empty input.
        const uint8_t vacio = 0;
        const auto* datos = bytes.empty() ? &vacio : reinterpret_cast<const uint8_t*>(bytes.data());
        LLVMFuzzerTestOneInput(datos, bytes.size());
        ++corridas;
    }
    std::printf("replay: ran %zu inputs\n", corridas);
    // An empty run means a wrong path, not a pass.
    return corridas > 0 ? 0 : 1;
}
