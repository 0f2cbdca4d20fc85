#pragma once

#include <string>

#include "formats/disc_layout.h"
#include "program/read_record.h"

namespace dubsort {

// Finds the file `name` that a sheet or list in `folder` names, as it was
// written on whatever machine: a relative name from that folder, each part
// matched in any case (the exact spelling first), "\" separating parts as
// "/" does; an absolute name as it stands. Where that finds nothing (a name
// from the machine the sheet was made on, "C:\Rips\Album\01.wav"), the
// name's last parts from `folder`, the most of them first ("Album\01.wav",
// then "01.wav"). A part is also found in the Windows-1252 bytes of its
// name, as such a machine may have kept them. Returns whether it was found,
// with `path`.
bool FindNamedFile(const std::string& folder, const std::string& name, std::string& path);

// FindNamedFile for a file an image names; for an audio file, failing that,
// an audio file of the same name but for its extension (a rip converted from
// WAV to FLAC after its sheet was written). Refuses with 75 and the name
// ("album.wav: not found beside the sheet").
Refusal FindBesideImage(const std::string& folder, const std::string& name, FileKind kind, std::string& path);

// Measures the files an image in `folder` names: a binary file by its size
// (a regular file only, never opened), an audio file by the audio reader, in
// CD frames. Each refusal names the file. Each file measured goes into
// `record`, which outlives the measure.
FileMeasure MeasureBesideImage(const std::string& folder, ReadRecord& record);

// The folder of the file at `path` ("." for a bare name).
std::string FolderOf(const std::string& path);

// Reads a text file of at most `most` bytes (a regular file only, never
// blocking). Refuses with 75 one that cannot be read and with 72 a larger
// one, saying why (the caller knows the file's name).
Refusal ReadSmallFile(const std::string& path, std::size_t most, std::string& text);

}  // namespace dubsort
