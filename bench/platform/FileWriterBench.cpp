// What the safe whole-file write costs against a plain truncating write, for the sizes the program
// writes: a config.ini, a web answer, an export. Usage: file_writer_bench [directory] [rounds]
#include "platform/FileWriter.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// Takes the vector by value so sorting leaves the caller's vector as it was. For an even count it
// picks the upper of the two middle values, and rounds of at least 3 keep it from ever being
// empty.
double medianMs(std::vector<double> times)
{
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

template <class F>
double timeMs(F&& f)
{
    const auto start = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// Returns true only when every byte was written and fclose succeeded. fclose runs even after a
// short fwrite, so the handle is always closed.
bool plainWrite(const std::filesystem::path& file, const std::string& bytes)
{
    std::FILE* out = std::fopen(file.c_str(), "wb");
    if (!out)
        return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
    return std::fclose(out) == 0 && written;
}

} // namespace

int main(int argc, char** argv)
{
    const std::filesystem::path dir = argc > 1 ? argv[1] : std::filesystem::temp_directory_path();
    // Never fewer than 3 rounds. The default of 21 is odd, so the median is a single middle value.
    const int rounds = argc > 2 ? std::max(3, std::atoi(argv[2])) : 21;
    const std::filesystem::path file = dir / "file_writer_bench.out";
    std::printf("directory %s, %d rounds, median ms\n", dir.c_str(), rounds);
    std::printf("%12s %14s %14s\n", "bytes", "plain write", "safe write");
    // The shifts by 10 and 20 multiply by 1024 and 1048576, giving 4 KiB, 64 KiB and 4 MiB.
    for (const std::size_t size : {std::size_t(4) << 10, std::size_t(64) << 10, std::size_t(4) << 20}) {
        const std::string bytes(size, 'x');
        std::vector<double> plain;
        std::vector<double> safe;
        for (int i = 0; i < rounds; ++i) {
            // Both writes use the same path in each round, so each one replaces the file the other
            // left.
            plain.push_back(timeMs([&] { plainWrite(file, bytes); }));
            safe.push_back(timeMs([&] { WriteWholeFile(file, bytes); }));
        }
        std::printf("%12zu %14.3f %14.3f\n", size, medianMs(plain), medianMs(safe));
    }
    std::filesystem::remove(file);
    return 0;
}
