// The files port: DOS file names and the printer ("LPT1"). One implementation serves every
// display host.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/failure.h"

namespace celbox {

// One open file on the program's file channel: a disk file or the printer. Operations that fail
// throw celbox::Failure with the failure number.
class FileStream {
 public:
  virtual ~FileStream() = default;
  // A character device (the printer): code 26 is never sent to it.
  virtual bool isDevice() const = 0;
  virtual void write(std::string_view bytes) = 0;
  // Reads up to `size` bytes; returns 0 at the end of the file.
  virtual std::size_t read(char* buffer, std::size_t size) = 0;
  // Of a file opened for reading: its size when it was opened, and up to `size` bytes from
  // `offset` on (0 at or past its end), so that a reader may look at its end first. A reader
  // gives way at once to a request to end the program. Streams for writing have neither.
  virtual uint64_t size() const { return 0; }
  virtual std::size_t readAt(uint64_t /*offset*/, char* /*buffer*/, std::size_t /*size*/) {
    throw Failure(failures::kBadFileMode);
  }
  // Completes the file: a file being saved replaces its target only now. A stream destroyed
  // without close() leaves the target as it was.
  virtual void close() = 0;
};

class Files {
 public:
  virtual ~Files() = default;
  // Opens a file or the printer by DOS name. Throw Failure on error.
  virtual std::unique_ptr<FileStream> openForOutput(const std::string& dosName) = 0;
  virtual std::unique_ptr<FileStream> openForInput(const std::string& dosName) = 0;
  // A new disk file that never replaces one: failure 58 "File already exists" when the name is
  // taken, also by a file that appears while it is written.
  virtual std::unique_ptr<FileStream> openNewForOutput(const std::string& dosName) = 0;
  // A Linux path (a long name on the command line, the home directory) as a DOS name that leads
  // to the same file: each part that is no short name as its short alias.
  virtual std::string dosNameOf(const std::string& linuxPath) const = 0;
  // A new disk file in the Linux directory `linuxDirectory` ("" for the current one), named by
  // the first of `names` that no entry there is in any case; `chosen` gets that name. The names
  // are taken as they are, no alias is worked out, and nothing is replaced: failure 58 when
  // every name is taken, also by a file that appears while it is written.
  virtual std::unique_ptr<FileStream> openNewByShortName(const std::string& linuxDirectory,
                                                         const std::vector<std::string>& names,
                                                         std::string& chosen) = 0;
};

}  // namespace celbox
