#pragma once

#include <string>
#include <string_view>

namespace engine::detail {

/// Checks the TrueType tables that the glyph baker reads for the code points `first` to
/// `first + count - 1`, since the baker itself trusts every offset and count in the file: the table
/// directory, "head", "hhea", "maxp", "hmtx", "loca", the character map it picks, and the outline
/// of every glyph (simple and composite, no cycles, coordinates within 16 bits). Returns "" when the
/// font is safe to bake, else what is wrong.
std::string CheckTrueType(std::string_view font, int first, int count);

}  // namespace engine::detail
