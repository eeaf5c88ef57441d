// Replays a fuzz target's seed corpus and every input that once failed
// through the target's own entry, in file-name order, as an ordinary test.
// ORV_FUZZ_INPUTS is the target's folder, ORV_FUZZ_SUITE the test suite's
// name ("SqlFuzzReplay").

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

// Returns how many inputs were replayed.
std::size_t replayFolder(const char* name)
{
    const std::filesystem::path folder = std::filesystem::path(ORV_FUZZ_INPUTS) / name;
    std::vector<std::filesystem::path> files;
    if (std::filesystem::is_directory(folder))
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            if (entry.is_regular_file() && entry.path().filename() != ".gitkeep")
                files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    for (const auto& file : files) {
        SCOPED_TRACE(file.string());
        std::ifstream in(file, std::ios::binary);
        const std::string bytes{std::istreambuf_iterator<char>(in), {}};
        LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    }
    return files.size();
}

}  // namespace

TEST(ORV_FUZZ_SUITE, SeedCorpus)
{
    EXPECT_GT(replayFolder("corpus"), 0u) << "a target needs seed inputs";
}

TEST(ORV_FUZZ_SUITE, Regressions)
{
    replayFolder("regressions");
}
