#include "report/report.h"

namespace dubsort {

void PrintSideReport(Program&) { EndProgram(); }  // placeholder

}  // namespace dubsort
