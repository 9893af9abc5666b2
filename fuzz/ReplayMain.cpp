// Without libFuzzer: runs the target once over every file of the folders and glob patterns given
// ("dir", or "dir/*.suffix" searched recursively), so that CI replays the corpora and the kept
// crash inputs under the sanitizers of the test build.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace fs = std::filesystem;

namespace {

bool Matches(const fs::path& file, const std::string& suffix) {
    const std::string name = file.filename().string();
    return suffix.empty() || (name.size() >= suffix.size() && name.ends_with(suffix));
}

std::vector<fs::path> Inputs(const std::string& argument) {
    fs::path folder = argument;
    std::string suffix;
    if (const auto star = argument.find("/*"); star != std::string::npos) {
        folder = argument.substr(0, star);
        suffix = argument.substr(star + 2);
    }
    std::vector<fs::path> files;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        if (it->is_regular_file() && Matches(it->path(), suffix) && it->path().filename() != ".gitkeep") {
            files.push_back(it->path());
        }
    }
    std::sort(files.begin(), files.end());
    return files;
}

}  // namespace

int main(int argc, char** argv) {
    int replayed = 0;
    for (int i = 1; i < argc; ++i) {
        for (const fs::path& file : Inputs(argv[i])) {
            std::ifstream in(file, std::ios::binary);
            const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
            LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
            ++replayed;
        }
    }
    std::printf("replayed %d inputs\n", replayed);
    return replayed > 0 ? 0 : 1;
}
