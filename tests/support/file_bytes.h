// The whole of a file as bytes, for the tests' checks: empty when it cannot be read.
#pragma once

#include <fstream>
#include <sstream>
#include <string>

namespace celbox::testing {

inline std::string FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

}  // namespace celbox::testing
