#pragma once

#include "engine/assets/Reflection.h"
#include "game/common/TwoValueVaribals.h"

/// A range in content files: {"_x": 1, "_y": 2}; an absent member reads as 0, any other member fails.
template <>
struct engine::FieldTraits<TwoValueVaribals> : engine::PlainCopy<TwoValueVaribals> {
    static void Read(const JsonValue& v, TwoValueVaribals& out, ReadContext& c);
};
