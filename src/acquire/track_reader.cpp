#include "acquire/acquire.h"
#include "acquire/track_files.h"

namespace dubsort {

void ReadTrackFiles(Program& program) { program.console.PrintText("Accessing CD-ROM..."); }  // placeholder

}  // namespace dubsort
