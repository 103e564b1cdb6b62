// Texts that carry whatever bytes a file name held, made fit for the formats that allow only
// valid UTF-8 (JSON, SVG).
#pragma once

#include <string>
#include <string_view>

namespace torvanel {

// `text` with each byte that is not part of valid UTF-8 (a stray byte, an overlong form, a
// surrogate, past U+10FFFF, a sequence cut short) written as the character of the same number,
// U+0080 to U+00FF; valid text comes back as it is.
std::string validutf8(std::string_view text);

}  // namespace torvanel
