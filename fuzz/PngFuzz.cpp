// Image decoding as the PNG loader does it.

#include <string>

#include "engine/render/Texture.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string error;
    (void)engine::Texture::Decode(fuzz::Bytes(data, size), error);
    return 0;
}
