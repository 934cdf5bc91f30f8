// The name rules and the DOS-name-to-host-path mapping on arbitrary names: a name is refused,
// kept or completed with .CBX; it maps under the start directory, or from the root when it is
// an absolute C: name; and a save abandoned before it is complete leaves nothing behind.
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "base/failure.h"
#include "files/file_names.h"
#include "fuzz_support.h"
#include "linux/dos_files.h"

namespace {

namespace fs = std::filesystem;
using namespace celbox;
using fuzzing::Check;

// The sandbox: nothing is ever written outside it.
const fs::path& Sandbox() {
  static const fs::path root = [] {
    const fs::path& root = fuzzing::ScratchDirectory();
    fs::create_directories(root / "start" / "DRAW" / "sub");
    fs::create_directories(root / "start" / "draw");
    std::ofstream(root / "start" / "PIC.CBX") << "x";
    return root;
  }();
  return root;
}

std::set<std::string> Entries(const fs::path& dir) {
  std::set<std::string> names;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(dir, error)) {
    names.insert(entry.path().filename());
  }
  return names;
}

// After blanks and a C: drive, a separator: the name starts from the root.
bool Absolute(const std::string& name) {
  std::size_t at = name.find_first_not_of(' ');
  if (at == std::string::npos) return false;
  if (name.size() > at + 1 && name[at + 1] == ':') at += 2;
  return at < name.size() && (name[at] == '\\' || name[at] == '/');
}

bool Inside(const fs::path& path, const fs::path& dir) {
  auto [mismatch, ignored] = std::mismatch(dir.begin(), dir.end(), path.begin(), path.end());
  return mismatch == dir.end();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string name(reinterpret_cast<const char*>(data), size);

  std::string checked = name;
  ValidateFileName(checked);
  Check(checked.empty() || checked == name || checked == name + ".CBX",
        "a checked name is refused, kept or completed");

  const fs::path start = Sandbox() / "start";
  DosFileSystem files("/", start.string(), "");
  std::string host;
  try {
    host = files.hostPath(name);
  } catch (const Failure& failure) {
    static const std::set<int> kRefusals = {53, 64, 68, 70, 75, 76};
    Check(kRefusals.count(failure.number()) == 1, "a name is refused with a file failure");
    return 0;
  }
  // A relative name is walked from the start directory held open, so its path starts there.
  bool underStart = host == "." || host.starts_with("./");
  Check(Absolute(name) ? host.starts_with("/") : underStart,
        "a name maps under the start directory, or from the root when absolute");

  // Saves only where the sandbox is sure to hold them.
  fs::path target = (Absolute(name) ? fs::path(host) : start / host).lexically_normal();
  if (!Inside(target, Sandbox()) || target == Sandbox()) return 0;
  const fs::path dir = target.parent_path();
  std::set<std::string> before = Entries(dir);
  try {
    auto stream = files.openForOutput(name);
    stream->write("abandoned");
  } catch (const Failure&) {
    // A name that cannot be saved to (a directory, a missing directory) saves nothing either.
  }
  Check(Entries(dir) == before, "an abandoned save leaves nothing");
  return 0;
}
