#pragma once

// What every module shares with the program that loads it. A module is one
// library of the field (a decoder, terminfo, a renderer) behind a small table
// of C functions, built beside the program as dubsort-NAME.so and loaded only
// when a run first needs it, so that a run which needs none starts like a
// program without any. Only C types cross: no exception, no C++ object, no
// allocation freed on the other side. A module never writes to the terminal.

#ifdef __cplusplus
#define DUBSORT_MODULE_ENTRY extern "C" __attribute__((visibility("default")))
#else
#define DUBSORT_MODULE_ENTRY __attribute__((visibility("default")))
#endif

// The first member of every module's table. `abi` is the version of the
// table's layout, which the program checks before it calls anything.
struct DubsortModuleHeader {
  int abi;
  const char* library_version;  // the library's own version text, for --version
};

// The name of the table each module exports; every module exports it under
// this one name, each in its own handle.
#define DUBSORT_MODULE_SYMBOL "dubsort_module"
