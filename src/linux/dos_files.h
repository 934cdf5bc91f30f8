// DOS file names on the Linux file system: drive letters, backslashes, case-insensitive matching,
// the printer "LPT1", and errno values turned into the program's failure numbers.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "base/failure.h"
#include "linux/dos_names.h"
#include "linux/printer.h"
#include "linux/unique_fd.h"
#include "ports/files.h"

namespace celbox {

class DosFileSystem final : public Files {
 public:
  // rootDir: where "C:\" leads (normally "/"). currentDir: what relative names start from,
  // opened here and held for the file system's life, so that they keep their place when the
  // directory is renamed, whatever the length of its path.
  // printerSetting: the value of CELBOX_LPT1, or empty when it is unset.
  DosFileSystem(std::string rootDir, std::string currentDir, std::string printerSetting,
                DeviceTimeouts timeouts = {});
  // The same with the directory names start from given open (a descriptor it takes over).
  DosFileSystem(std::string rootDir, UniqueFd currentDir, std::string printerSetting,
                DeviceTimeouts timeouts = {});

  std::unique_ptr<FileStream> openForOutput(const std::string& dosName) override;
  std::unique_ptr<FileStream> openForInput(const std::string& dosName) override;
  // As openForOutput, for a file that must not exist yet: failure 58 when it does, also when it
  // appears before close(), which never replaces anything.
  std::unique_ptr<FileStream> openNewForOutput(const std::string& dosName) override;

  // The host path a disk file's DOS name leads to, as the open calls find it, with the links on
  // the way followed: failure 64, 68, 75 or 76 as they would give it, and 75 for the printer,
  // which has no path.
  std::string hostPath(const std::string& dosName) const;

  std::string dosNameOf(const std::string& linuxPath) const override;
  // The file named on the command line as the DOS name that leads back to it, also once its
  // letters are upper-cased: leading blanks skipped, nothing left of a name of blanks alone, a
  // backslash separating directories beside "/", trailing blanks kept as the padding they are.
  std::string commandLineNameOf(const std::string& given) const;

  std::unique_ptr<FileStream> openNewByShortName(const std::string& linuxDirectory,
                                                 const std::vector<std::string>& names,
                                                 std::string& chosen) override;

 private:
  std::string rootDir_;
  // The directory relative names start from, or what kept it from being reached.
  int currentDir() const;
  UniqueFd currentDir_;
  int currentDirFailure_ = failures::kPathNotFound;
  std::string printerSetting_;
  DeviceTimeouts timeouts_;
  mutable AliasMemory aliases_;  // the aliases given out, by every lookup of a name
};

}  // namespace celbox
