/*
 * Turns encoded image bytes into an RGBA8 texture, or returns null with a reason. Decode checks
 * the header, reads the pixels and copies them into a vector, whose length the constructor then
 * checks against the size.
 */
#include "engine/render/Texture.h"

#include <stb_image.h>

#include <algorithm>
#include <climits>

#include "engine/core/Errors.h"

namespace engine {

Texture::Texture(int width, int height, std::vector<std::uint8_t> rgba)
    : _width(width), _height(height), _pixels(std::move(rgba)) {
    // The parameter was moved from, so the member is tested. Casting first keeps the product out
    // of int; a 2x2 image needs 16 bytes.
    if (width <= 0 || height <= 0 || _pixels.size() != static_cast<std::size_t>(width) * height * 4) {
        throw ArgumentOutOfRangeError("rgba");
    }
}

std::shared_ptr<Texture> Texture::Decode(const std::string& bytes, std::string& error) {
    int width = 0;
    int height = 0;
    int channels = 0;
    const auto* encoded = reinterpret_cast<const stbi_uc*>(bytes.data());
    // The reader takes its length as an int, so longer input is cut to INT_MAX.
    const int size = static_cast<int>(std::min<std::size_t>(bytes.size(), INT_MAX));
    // The decoder allocates what the header claims before reading a pixel: the size is checked first.
    if (stbi_info_from_memory(encoded, size, &width, &height, &channels) != 0 &&
        (width > MaxSide || height > MaxSide)) {
        error = "image of " + std::to_string(width) + "x" + std::to_string(height) + " pixels, more than " +
                std::to_string(MaxSide) + " on a side";
        return nullptr;
    }
    // A header that cannot be read passes the check above and fails here. The final 4 requests
    // RGBA whatever the file holds, so `channels` does not size the copy.
    stbi_uc* data = stbi_load_from_memory(encoded, size, &width, &height, &channels, 4);
    if (data == nullptr) {
        error = std::string("not a readable image (") + stbi_failure_reason() + ")";
        return nullptr;
    }
    std::vector<std::uint8_t> pixels(data, data + static_cast<std::size_t>(width) * height * 4);
    stbi_image_free(data);
    return std::make_shared<Texture>(width, height, std::move(pixels));
}

}  // namespace engine
