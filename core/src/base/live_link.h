// Which link targets stay clickable in text that came from the logs: the
// application opens only these, and the Markdown export keeps only these as
// links.
#pragma once

#include <string_view>

namespace lumivore_core::links {

// http or https with a host, or mailto with an address; the scheme in any
// letter case. Anything else (javascript:, data:, file:, a relative or an
// empty target) is not live.
bool live(std::string_view target);

}  // namespace lumivore_core::links
