// The file layer in a working directory of many files on one stem, as an art archive has them
// (sunset-drawing-1.ans ...): a save to a new short name, a retrieve by the alias of the last long
// name (one nobody was given yet), the rescue file by its own names, and the aliases of the whole
// directory alone. Each should grow no faster than the directory.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "linux/dos_files.h"
#include "linux/short_names.h"

namespace celbox {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> StemNames(int count) {
  std::vector<std::string> names;
  for (int i = 1; i <= count; ++i) names.push_back("sunset-drawing-" + std::to_string(i) + ".ans");
  return names;
}

// The n-th alias of the stem: its number takes the place of the sixth character, then the fifth.
std::string NthAlias(int n) {
  // Appended, not "~" + text: g++ 12 warns falsely on that form at -O2 (-Wrestrict).
  std::string tail = "~";
  tail.append(std::to_string(n));
  return std::string("SUNSET").substr(0, std::min<std::size_t>(6, 8 - tail.size())) + tail + ".ANS";
}

// A directory of `count` files on the stem, made once for each size and removed at the end.
const std::string& DirectoryOf(int count) {
  struct Directories {
    std::map<int, std::string> made;
    ~Directories() {
      std::error_code ignored;
      for (const auto& [count, path] : made) fs::remove_all(path, ignored);
    }
  };
  static Directories directories;
  std::string& path = directories.made[count];
  if (path.empty()) {
    std::string pattern = (fs::temp_directory_path() / "celbox-bench-dir-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) return path;
    path = pattern;
    for (const std::string& name : StemNames(count)) {
      close(open((path + "/" + name).c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644));
    }
  }
  return path;
}

void BM_ManyFilesSaveToANewShortName(benchmark::State& state) {
  const std::string& dir = DirectoryOf(static_cast<int>(state.range(0)));
  DosFileSystem files("/", dir, "");
  for (auto _ : state) {
    auto file = files.openForOutput("PIC.CBX");
    file->write("\r\n");
    file->close();
    state.PauseTiming();
    unlink((dir + "/PIC.CBX").c_str());
    state.ResumeTiming();
  }
  state.SetComplexityN(state.range(0));
}

void BM_ManyFilesRetrieveByAFreshAlias(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  const std::string& dir = DirectoryOf(count);
  // The last name in byte order has the highest number.
  const std::string alias = NthAlias(count);
  for (auto _ : state) {
    DosFileSystem files("/", dir, "");  // no alias given out yet
    char byte;
    benchmark::DoNotOptimize(files.openForInput(alias)->read(&byte, 1));
  }
  state.SetComplexityN(state.range(0));
}

void BM_ManyFilesRescueByItsOwnNames(benchmark::State& state) {
  const std::string& dir = DirectoryOf(static_cast<int>(state.range(0)));
  DosFileSystem files("/", dir, "");
  std::vector<std::string> names = {"RESCUE.CBX"};
  for (int n = 1; n < 100; ++n) names.push_back("RESCUE" + std::to_string(n) + ".CBX");
  for (auto _ : state) {
    std::string chosen;
    auto file = files.openNewByShortName("", names, chosen);
    file->write("\r\n");
    file->close();
    state.PauseTiming();
    unlink((dir + "/" + chosen).c_str());
    state.ResumeTiming();
  }
  state.SetComplexityN(state.range(0));
}

void BM_ManyFilesAliasesOfTheDirectory(benchmark::State& state) {
  const std::vector<std::string> names = StemNames(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(ShortAliases(names));
  state.SetComplexityN(state.range(0));
}

#define CELBOX_DIRECTORY_SIZES \
  ->Arg(10)->Arg(1'000)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond)->Complexity()

BENCHMARK(BM_ManyFilesSaveToANewShortName) CELBOX_DIRECTORY_SIZES;
BENCHMARK(BM_ManyFilesRetrieveByAFreshAlias) CELBOX_DIRECTORY_SIZES;
BENCHMARK(BM_ManyFilesRescueByItsOwnNames) CELBOX_DIRECTORY_SIZES;
BENCHMARK(BM_ManyFilesAliasesOfTheDirectory) CELBOX_DIRECTORY_SIZES;

}  // namespace
}  // namespace celbox
