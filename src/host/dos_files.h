// DOS file names on the Linux file system: drive letters, backslashes, case-insensitive matching,
// the printer "LPT1", and errno values turned into the program's failure numbers.
#pragma once

#include <memory>
#include <string>

#include "host/host.h"

namespace celbox {

class DosFileSystem {
 public:
  // rootDir: where "C:\" leads (normally "/"). currentDir: what relative names start from.
  // printerSetting: the value of CELBOX_LPT1, or empty when it is unset.
  DosFileSystem(std::string rootDir, std::string currentDir, std::string printerSetting);

  std::unique_ptr<FileStream> openForOutput(const std::string& dosName);
  std::unique_ptr<FileStream> openForInput(const std::string& dosName);

 private:
  std::string rootDir_;
  std::string currentDir_;
  std::string printerSetting_;
};

}  // namespace celbox
