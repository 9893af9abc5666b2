/*
 * Reads a two-number range strictly: the kind is checked first, then the member names, then the
 * values. A misspelled name is therefore reported instead of passing as an absent member.
 */
#include "game/hazards/TwoValueVaribalsField.h"

namespace {

float ReadMember(const engine::JsonValue& v, const char* name, engine::ReadContext& c) {
    const engine::JsonValue member = v.Get(name);
    if (member.IsMissing()) {
        // {"_y": 2} gives the pair 0 and 2.
        return 0.0f;
    }
    // The name is on the context's path only while its value is read.
    c.PushField(name);
    const float value = engine::detail::ReadFloat(member, c);
    c.PopField();
    return value;
}

}  // namespace

void engine::FieldTraits<TwoValueVaribals>::Read(const JsonValue& v, TwoValueVaribals& out, ReadContext& c) {
    if (!v.IsObject()) {
        c.Fail("expected an object {\"_x\", \"_y\"}, got " + v.KindName());
    }
    v.ForEachMember([&c](const std::string& key, const JsonValue&) {
        if (key != "_x" && key != "_y") {
            c.Fail("unknown member '" + key + "' (expected \"_x\" and \"_y\")");
        }
    });
    const float x = ReadMember(v, "_x", c);
    const float y = ReadMember(v, "_y", c);
    out = TwoValueVaribals(x, y);
}
