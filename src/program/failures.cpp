#include "program/failures.h"

namespace dubsort {

const char* FailureName(int code) {
  switch (code) {
    case kOverflow: return "Overflow";
    case kDuplicateDefinition: return "Duplicate definition";
    case kDeviceFault: return "Device I/O error";
    case kUnknownUnit: return "Device unavailable";
    case kFileLocked: return "Permission denied";
    case kDriveNotReady: return "Disk not ready";
    case kUnknownMedium: return "Disk-media error";
    case kFileAccess: return "Path/File access error";
    case kPathNotFound: return "Path not found";
    default: return "Unexpected failure";
  }
}

}  // namespace dubsort
