// DOS file names on the Linux file system: drive letters, backslashes, case-insensitive matching,
// the printer "LPT1", and errno values turned into the program's failure numbers.
#pragma once

#include <cstddef>
#include <limits>
#include <memory>
#include <string>

#include "ports/files.h"

namespace celbox {

class DosFileSystem final : public Files {
 public:
  // rootDir: where "C:\" leads (normally "/"). currentDir: what relative names start from.
  // printerSetting: the value of CELBOX_LPT1, or empty when it is unset.
  DosFileSystem(std::string rootDir, std::string currentDir, std::string printerSetting);

  std::unique_ptr<FileStream> openForOutput(const std::string& dosName) override;
  std::unique_ptr<FileStream> openForInput(const std::string& dosName) override;

  // Tests only: every disk file opened for output from now on takes at most this many bytes
  // and then reports a full disk, as a real disk would.
  void limitDiskRoomForTesting(std::size_t bytes) { diskRoom_ = bytes; }

 private:
  std::unique_ptr<FileStream> openPrinter();

  std::string rootDir_;
  std::string currentDir_;
  std::string printerSetting_;
  std::size_t diskRoom_ = std::numeric_limits<std::size_t>::max();
};

}  // namespace celbox
