#pragma once

#include <string>

#include "formats/disc_layout.h"
#include "program/read_record.h"

namespace dubsort {

// Finds the file `name` that an image in `folder` names: a relative name
// from that folder, each part matched in any case (the exact spelling
// first), "\" separating parts as "/" does; an absolute name as it stands.
// Where that finds nothing (a name from the machine the image was made on),
// the name's last part in `folder` itself; for an audio file, failing that,
// an audio file of the same name but for its extension (a rip converted from
// WAV to FLAC after its sheet was written). Returns 0 with `path`, or 75.
int FindBesideImage(const std::string& folder, const std::string& name, FileKind kind, std::string& path);

// Measures the files an image in `folder` names: a binary file by its size
// (a regular file only, never opened), an audio file by the audio reader, in
// CD frames. Each file measured goes into `record`, which outlives the
// measure.
FileMeasure MeasureBesideImage(const std::string& folder, ReadRecord& record);

// The folder of the file at `path` ("." for a bare name).
std::string FolderOf(const std::string& path);

// Reads a text file of at most `most` bytes (a regular file only, never
// blocking). Returns 0, 75 for one that cannot be read, 72 for a larger one.
int ReadSmallFile(const std::string& path, std::size_t most, std::string& text);

}  // namespace dubsort
