// errno values as the PC's failure numbers.
#include "linux/file_failures.h"

#include <cerrno>

namespace celbox {

using namespace failures;

int OpenFailure(int err, int otherwise) {
  switch (err) {
    // This case ignores `otherwise`, so the path walk tests for ENOENT itself before calling, to
    // report a missing directory as kPathNotFound.
    case ENOENT:
      return kFileNotFound;
    case ENOTDIR:
    // An open with O_NOFOLLOW also gives ELOOP when the name has become a symbolic link since it
    // was looked at.
    case ELOOP:
      return kPathNotFound;
    case EACCES:
    case EPERM:
    case EISDIR:
      return kAccessError;
    case EROFS:
    case ETXTBSY:
    case EBUSY:
    case EAGAIN:
      return kPermissionDenied;
    case ENOSPC:
    case EDQUOT:
      return kDiskFull;
    case EIO:
      return kDeviceIoError;
    case ENAMETOOLONG:
      return kBadFileName;
    case ENXIO:
    case ENODEV:
      return kDeviceUnavailable;
    case ENOMEDIUM:
      return kDiskNotReady;
    case EMEDIUMTYPE:
      return kDiskMediaError;
    default:
      return otherwise;
  }
}

const char* LinuxFailureText(int number) {
  switch (number) {
    case kAccessError:
      return "permission denied, or a link on the way that another user placed in a shared sticky "
             "directory (such links are not followed)";
    case kPathNotFound:
      return "a directory on the way does not exist";
    case kBadFileName:
      return "the name is too long";
    case kFileNotFound:
      return "no such file";
    default:
      return FailureMessage(number);
  }
}

int TransferFailure(int err) {
  switch (err) {
    case ENOSPC:
    case EDQUOT:
    // A write past the file-size limit gives EFBIG only if SIGXFSZ does not end the program first.
    case EFBIG:
      return kDiskFull;
    case EACCES:
    case EPERM:
    case EISDIR:
      return kAccessError;
    case EROFS:
    case EAGAIN:
    case EBUSY:
      return kPermissionDenied;
    case ENOMEDIUM:
      return kDiskNotReady;
    case EMEDIUMTYPE:
      return kDiskMediaError;
    // EIO lands here along with every errno not listed.
    default:
      return kDeviceIoError;
  }
}

}  // namespace celbox
