// How a log target reads its input. The same target source makes two
// programs, one for each harness library it links:
// - through files (lumivore_fuzz_files, the <format>_fuzz programs): each
//   input is read in every form of the log, written to its file in two
//   growths and parsed from the file, as a scan reads it;
// - in memory (lumivore_fuzz_memory, <format>_parse_fuzz): each input is
//   read in one form, its lines handed to the parse from memory, so the
//   readers run thousands of times a second.
#pragma once

#include <filesystem>
#include <span>
#include <string_view>

#include "harness/log_scan.h"

namespace lumivore_fuzz {

// `bytes` read in two growths, split at split_point(bytes), in the forms
// this program reads.
void read_log(std::span<const LogForm> forms, std::string_view bytes);

// Whether this program reads its logs through files.
bool reads_files();

// A document the adapter reads beside the log (a summary, a state record):
// written when reading through files; in memory the adapter finds none.
void write_beside(const std::filesystem::path& path, std::string_view bytes);

}  // namespace lumivore_fuzz
