// In-place schema upgrades for the databases whose rows cannot be re-derived
// (analyses, archive). The index is a cache and is rebuilt instead.
#pragma once

#include <span>
#include <string_view>

#include "base/error.h"
#include "base/sqlite.h"

namespace lumivore_core::migrate {

// Applies the steps a file has not had yet. A file's user_version is the
// number of steps already applied, so an owner's list only ever grows: a later
// schema change is a new step at its end.
//
// Each pending step runs in a transaction of its own together with the new
// version number, so a failed run leaves the file at the last committed step
// and simply resumes there next time. A file at a version beyond the list was
// written by a newer build and is refused untouched. With nothing pending this
// only reads the version.
Result<void> migrate(sqlite::Connection& conn, std::span<const std::string_view> steps);

}  // namespace lumivore_core::migrate
