// A fresh directory of a test's own under the system's temporary directory, removed with
// everything in it when the object goes, however deep or oddly named what the test left there.
#pragma once

#include <string>
#include <string_view>

namespace celbox::testing {

class ScratchDirectory {
 public:
  // Named celbox-TAG-XXXXXX, so that a directory left by a crashed test tells whose it was.
  explicit ScratchDirectory(std::string_view tag = "e2e");
  ~ScratchDirectory();
  ScratchDirectory(const ScratchDirectory&) = delete;
  ScratchDirectory& operator=(const ScratchDirectory&) = delete;

  // Empty when no directory could be made.
  const std::string& path() const { return path_; }
  // The path of `name` inside it.
  std::string operator/(std::string_view name) const { return path_ + "/" + std::string(name); }

 private:
  std::string path_;
};

}  // namespace celbox::testing
