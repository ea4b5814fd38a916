// The light and dark palettes of the design-token file compiled into the
// program, built once per process.
#pragma once

#include <array>
#include <string_view>

#include "base/error.h"
#include "theme/palette.h"

namespace lumivore::theme {

using PalettePair = std::array<Palette, 2>;  // light, dark

// Both palettes of a token document, or the message of the first fault.
lumivore_core::Result<PalettePair> palettes_from_text(std::string_view json_text);

// The token file as compiled into the program.
std::string_view design_tokens_text();

// The palettes of the compiled-in file, built by the first caller (others
// wait) and read-only from then on. The file is part of the program, so a
// fault in it is a broken build: the first use prints the message and
// aborts.
const PalettePair& token_palettes();

}  // namespace lumivore::theme
