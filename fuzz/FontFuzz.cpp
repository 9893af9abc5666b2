// Font loading: the table check and, for what passes it, the glyph baker.

#include <string>

#include "engine/ui/Font.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string error;
    (void)engine::Font::Load(fuzz::Bytes(data, size), error);
    return 0;
}
