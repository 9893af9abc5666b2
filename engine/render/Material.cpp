/*
 * Binds the material's surface settings to the field names that reflection knows them by.
 */
#include "engine/render/Material.h"

namespace engine {

void Material::Reflect(TypeBuilder<Material>& type) {
    type.Field("_color", &Material::_color)
        .Field("_texture", &Material::_texture)
        .Field("_tiling", &Material::_tiling)
        .Field("_offset", &Material::_offset)
        .Field("_lit", &Material::_lit);
}

}  // namespace engine
