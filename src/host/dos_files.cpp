// Placeholder bodies; being built.
#include "host/dos_files.h"

#include "host/failure.h"

namespace celbox {

DosFileSystem::DosFileSystem(std::string rootDir, std::string currentDir, std::string printerSetting)
    : rootDir_(std::move(rootDir)),
      currentDir_(std::move(currentDir)),
      printerSetting_(std::move(printerSetting)) {}
std::unique_ptr<FileStream> DosFileSystem::openForOutput(const std::string&) { throw Failure(53); }
std::unique_ptr<FileStream> DosFileSystem::openForInput(const std::string&) { throw Failure(53); }

}  // namespace celbox
