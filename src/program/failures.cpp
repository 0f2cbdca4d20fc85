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

Refusal RefuseAtLine(int code, int line, const std::string& what) {
  return {code, line > 0 ? std::to_string(line) + ": " + what : what};
}

Refusal Within(const std::string& name, Refusal refusal) {
  if (refusal.text.empty()) return refusal;
  const std::size_t digits = refusal.text.find_first_not_of("0123456789");
  const bool at_line = digits > 0 && digits != std::string::npos && refusal.text[digits] == ':';
  refusal.text = name + (at_line ? ":" : ": ") + refusal.text;
  return refusal;
}

}  // namespace dubsort
