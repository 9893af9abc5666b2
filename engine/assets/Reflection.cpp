/*
 * Turns parsed JSON into the registered fields of components, assets and plain objects, and copies
 * such fields between objects. TypeInfo matches each JSON member to a field by name, while the
 * Read functions each convert and check one kind of value. They share a ReadContext, which tracks
 * the place being read and supplies layer names, enum tables and assets; a failure throws a
 * ContentError that starts with that place, so PushField and PopField must stay paired around
 * nested reads. References to objects are recorded with a resolver, not followed.
 */
#include "engine/assets/Reflection.h"

#include <cxxabi.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <set>

#include "engine/assets/AssetDatabase.h"
#include "engine/assets/ProjectSettings.h"
#include "engine/assets/TypeRegistry.h"

namespace engine {

// Keeps pointers to the registry, database and settings, which must outlive the context. The
// database may be null: scene paths then go unchecked and asset references fail.
ReadContext::ReadContext(const TypeRegistry& types, AssetDatabase* assets, const ProjectSettings& project,
                         std::string file)
    : _types(&types), _assets(assets), _project(&project), _file(std::move(file)) {}

// Empty parts are left out. File a.json, object P, component C and the field parts points, [2], x
// give "a.json: object 'P': component 'C': field 'points[2].x'".
std::string ReadContext::Location() const {
    std::string location = _file;
    if (!_object.empty()) {
        location += ": object '" + _object + "'";
    }
    if (!_component.empty()) {
        location += ": component '" + _component + "'";
    }
    if (!_fields.empty()) {
        std::string path;
        for (const std::string& part : _fields) {
            // An index part attaches directly to the name before it, without a dot. Reading
            // front() requires that parts are not empty.
            if (!path.empty() && part.front() != '[') {
                path += '.';
            }
            path += part;
        }
        location += ": field '" + path + "'";
    }
    return location;
}

void ReadContext::Fail(const std::string& message) const {
    throw ContentError(Location() + ": " + message);
}

void ReadContext::AddReference(std::string path, std::string componentType, Resolver resolve) {
    if (!_referencesAllowed) {
        Fail("object references are not allowed here");
    }
    // The location text is built now because the field stack moves on as reading continues;
    // whoever resolves the reference later can still name the place.
    _references.push_back({std::move(path), std::move(componentType), Location(), std::move(resolve)});
}

// A linear scan. The result points into the fields vector, so it holds only while that vector is
// unchanged.
const FieldInfo* TypeInfo::FindField(std::string_view fieldName) const {
    for (const FieldInfo& field : fields) {
        if (field.name == fieldName) {
            return &field;
        }
    }
    return nullptr;
}

const MethodInfo* TypeInfo::FindMethod(std::string_view methodName) const {
    for (const MethodInfo& method : methods) {
        if (method.name == methodName) {
            return &method;
        }
    }
    return nullptr;
}

// Members are read in document order, and fields the JSON leaves out are not touched in target. A
// value that is not an object has no members, so only the checks run.
void TypeInfo::ReadFields(void* target, const JsonValue& object, ReadContext& context) const {
    object.ForEachMember([&](const std::string& key, JsonValue value) {
        const FieldInfo* field = FindField(key);
        if (field == nullptr) {
            context.Fail("unknown field '" + key + "' of " + name);
        }
        // Pushed before the read so that a failure inside names this field, and popped after it so
        // that the next member starts from the same path.
        context.PushField(key);
        field->read(target, value, context);
        context.PopField();
    });
    // Checks run once all members are in, so a rule can compare several fields whatever their
    // order in the file. The first to return a text stops the read; values already written to
    // target are not rolled back.
    for (const auto& check : checks) {
        if (const std::string problem = check(target); !problem.empty()) {
            context.Fail(problem);
        }
    }
}

void TypeInfo::ReadFields(Component& target, const JsonValue& object, ReadContext& context) const {
    if (componentObject == nullptr) {
        throw InvalidOperationError(name + " is not a component type");
    }
    // The registered function turns the base pointer into the untyped one the field readers take.
    // Passing the address of target directly could be wrong for a type with several bases.
    ReadFields(componentObject(&target), object, context);
}

void TypeInfo::ReadFields(Asset& target, const JsonValue& object, ReadContext& context) const {
    if (assetObject == nullptr) {
        throw InvalidOperationError(name + " is not an asset type");
    }
    ReadFields(assetObject(&target), object, context);
}

// Both pointers must refer to objects of this type. Only registered fields are copied, in
// registration order, and the checks are not run.
void TypeInfo::CopyFields(void* copy, const void* original, const CopyContext& context) const {
    for (const FieldInfo& field : fields) {
        field.copy(copy, original, context);
    }
}

void TypeInfo::CopyFields(Component& copy, const Component& original, const CopyContext& context) const {
    if (componentObject == nullptr) {
        throw InvalidOperationError(name + " is not a component type");
    }
    // The conversion is given a non-const pointer, so constness is cast away for it; the field
    // copiers receive the original as const again.
    CopyFields(componentObject(&copy), componentObject(const_cast<Component*>(&original)), context);
}

namespace detail {

const std::string* InternTypeName(const std::string& name) {
    static std::mutex mutex;
    static std::set<std::string> names;
    std::lock_guard lock(mutex);
    // Equal names share one address. Set nodes do not move when others are inserted, and none is
    // removed here, so pointers handed out earlier stay valid.
    return &*names.insert(name).first;
}

std::string DescribeType(std::type_index type) {
    int status = 0;
    // The demangler allocates its result with malloc, so it must be released with free, not
    // delete.
    std::unique_ptr<char, void (*)(void*)> text(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                                std::free);
    return status == 0 && text ? std::string(text.get()) : std::string(type.name());
}

bool ReadBool(const JsonValue& v, ReadContext& c) {
    if (!v.IsBool()) {
        c.Fail("expected a boolean, got " + v.KindName());
    }
    return v.AsBool();
}

// Goes by value, not spelling: 3.0 passes as 3, while 3.5 is refused as a fraction. Both bounds
// are inclusive.
long long ReadInteger(const JsonValue& v, ReadContext& c, long long min, long long max) {
    if (!v.IsInteger()) {
        c.Fail("expected an integer, got " + (v.IsNumber() ? std::string("a fraction") : v.KindName()));
    }
    // The reader holds whole numbers exactly: one beyond 64 bits signed is out of every range,
    // not the saturated limit.
    const long long value = v.AsInteger();
    if (!v.FitsInt64() || value < min || value > max) {
        c.Fail("integer " + v.Dump() + " is out of range [" + std::to_string(min) + ", " +
               std::to_string(max) + "]");
    }
    return value;
}

double ReadNumber(const JsonValue& v, ReadContext& c) {
    if (!v.IsNumber()) {
        c.Fail("expected a number, got " + v.KindName());
    }
    const double value = v.AsNumber();
    if (!std::isfinite(value)) {
        c.Fail("expected a finite number");
    }
    return value;
}

float ReadFloat(const JsonValue& v, ReadContext& c) {
    const double value = ReadNumber(v, c);
    // Tested before the cast because a double beyond the float range has no defined conversion:
    // 1e39 is refused, as the largest float is about 3.4e38. Excess precision is just rounded.
    if (std::abs(value) > static_cast<double>(std::numeric_limits<float>::max())) {
        c.Fail("number " + v.Dump() + " is out of range for a float");
    }
    return static_cast<float>(value);
}

std::string ReadString(const JsonValue& v, ReadContext& c) {
    if (!v.IsString()) {
        c.Fail("expected a string, got " + v.KindName());
    }
    return v.AsString();
}

namespace {
// Reads [n0, n1, ...] of exactly `count` (or, when `optionalLast`, count - 1) numbers.
std::vector<float> ReadNumbers(const JsonValue& v, ReadContext& c, std::size_t count,
                               bool optionalLast = false) {
    // Size also counts the members of an object, so the array test below is still needed. For a
    // colour, count is 4 and three numbers pass too.
    const bool sizeOk = v.Size() == count || (optionalLast && v.Size() == count - 1);
    if (!v.IsArray() || !sizeOk) {
        c.Fail("expected an array of " + std::to_string(count) + " numbers, got " +
               (v.IsArray() ? std::to_string(v.Size()) + " elements" : v.KindName()));
    }
    std::vector<float> numbers;
    for (std::size_t i = 0; i < v.Size(); ++i) {
        // Adds the index to the path, so a bad second element of a field named size is reported at
        // size[1].
        c.PushField("[" + std::to_string(i) + "]");
        numbers.push_back(ReadFloat(v.At(i), c));
        c.PopField();
    }
    return numbers;
}
}  // namespace

Vector2 ReadVector2(const JsonValue& v, ReadContext& c) {
    const auto n = ReadNumbers(v, c, 2);
    return {n[0], n[1]};
}

Vector3 ReadVector3(const JsonValue& v, ReadContext& c) {
    const auto n = ReadNumbers(v, c, 3);
    return {n[0], n[1], n[2]};
}

Quaternion ReadQuaternion(const JsonValue& v, ReadContext& c) {
    const auto n = ReadNumbers(v, c, 3);  // Euler angles in degrees
    return Quaternion::Euler(n[0], n[1], n[2]);
}

Color ReadColor(const JsonValue& v, ReadContext& c) {
    if (v.IsString()) {
        Color color;
        if (!Color::TryParseHex(v.AsString(), color)) {
            c.Fail("expected a colour \"#RRGGBB\" or \"#RRGGBBAA\", got \"" + v.AsString() + "\"");
        }
        return color;
    }
    const auto n = ReadNumbers(v, c, 4, true);
    // [1, 0.5, 0] gets alpha 1, so a colour without a fourth number is opaque. The parts are not
    // clamped here.
    return {n[0], n[1], n[2], n.size() == 4 ? n[3] : 1.0f};
}

AnimationCurve ReadCurve(const JsonValue& v, ReadContext& c) {
    // [[time, value], [time, value, inTangent, outTangent], ...]
    if (!v.IsArray()) {
        c.Fail("expected an array of keys [time, value(, inTangent, outTangent)], got " + v.KindName());
    }
    AnimationCurve curve;
    for (std::size_t i = 0; i < v.Size(); ++i) {
        c.PushField("[" + std::to_string(i) + "]");
        const JsonValue key = v.At(i);
        // Three numbers are refused because tangents come as a pair.
        if (!key.IsArray() || (key.Size() != 2 && key.Size() != 4)) {
            c.Fail("expected a key [time, value] or [time, value, inTangent, outTangent]");
        }
        // The length is already known to be 2 or 4, so only the elements can fail here; a bad one
        // is reported with both indices, such as [1][0].
        const auto n = ReadNumbers(key, c, key.Size());
        curve.AddKey(Keyframe{n[0], n[1], n.size() == 4 ? n[2] : 0.0f, n.size() == 4 ? n[3] : 0.0f});
        c.PopField();
    }
    return curve;
}

LayerMask ReadLayerMask(const JsonValue& v, ReadContext& c) {
    if (v.IsInteger()) {
        // The upper bound is all 32 bits set, so the cast loses nothing. A mask of 5 means layers
        // 0 and 2.
        return {static_cast<std::uint32_t>(ReadInteger(v, c, 0, 0xFFFFFFFFll))};
    }
    if (!v.IsArray()) {
        c.Fail("expected an array of layer names or an integer mask, got " + v.KindName());
    }
    LayerMask mask;
    for (std::size_t i = 0; i < v.Size(); ++i) {
        c.PushField("[" + std::to_string(i) + "]");
        const std::string name = ReadString(v.At(i), c);
        const int layer = c.Project().LayerIndex(name);
        if (layer < 0) {
            c.Fail("unknown layer '" + name + "'");
        }
        // Layers 0 and 3 give 1 | 8 = 9. Naming a layer twice changes nothing, and an empty array
        // leaves the mask at 0.
        mask.value |= 1u << layer;
        c.PopField();
    }
    return mask;
}

long long ReadEnum(const JsonValue& v, ReadContext& c, std::type_index type) {
    const EnumInfo* info = c.Types().FindEnum(type);
    if (info == nullptr) {
        c.Fail("enum type " + DescribeType(type) + " is not registered");
    }
    if (v.IsString()) {
        const std::string name = v.AsString();
        // Names must match exactly, including case.
        for (const auto& [valueName, value] : info->values) {
            if (valueName == name) {
                return value;
            }
        }
        std::string known;
        for (const auto& [valueName, value] : info->values) {
            known += (known.empty() ? "" : ", ") + valueName;
        }
        c.Fail("unknown " + info->name + " value '" + name + "' (one of: " + known + ")");
    }
    if (v.IsInteger()) {
        const long long number = v.AsInteger();
        // The number must equal a registered value. Combined flags are not accepted: with only 1
        // and 2 registered, 3 fails.
        for (const auto& entry : info->values) {
            if (entry.second == number) {
                return number;
            }
        }
        c.Fail("no " + info->name + " value is " + std::to_string(number));
    }
    c.Fail("expected a " + info->name + " name, got " + v.KindName());
}

std::shared_ptr<SceneReference> ReadSceneReference(const JsonValue& v, ReadContext& c) {
    if (v.IsNull()) {
        return nullptr;
    }
    // Brings both spellings down to one path value. An object without a scene member gives Missing
    // here and fails the string test.
    const JsonValue pathValue = v.IsObject() ? v.Get("scene") : v;
    if (!pathValue.IsString()) {
        c.Fail("expected a scene path or {\"scene\": path}, got " + v.KindName());
    }
    std::string path = AssetDatabase::NormalPath(pathValue.AsString());
    // Only the presence of the file is checked; the scene is not loaded.
    if (c.Assets() != nullptr && !c.Assets()->Exists(path)) {
        c.Fail("scene '" + path + "' does not exist");
    }
    return std::make_shared<SceneReference>(std::move(path));
}

std::shared_ptr<Asset> ReadAsset(const JsonValue& v, ReadContext& c, const char*) {
    if (v.IsNull()) {
        return nullptr;
    }
    const JsonValue pathValue = v.Get("asset");
    // Get gives Missing for anything but an object, so the lookup may come before this test. The
    // size test refuses extra members, so a stray key is reported instead of ignored.
    if (!v.IsObject() || !pathValue.IsString() || v.Size() != 1) {
        c.Fail("expected {\"asset\": path}, got " + v.Dump());
    }
    if (c.Assets() == nullptr) {
        c.Fail("assets cannot be loaded here");
    }
    AssetDatabase::LoadResult loaded = c.Assets()->Load(pathValue.AsString());
    // Load hands back bad content as an error text; failing here puts the place of the reference
    // in front of it.
    if (!loaded.asset) {
        c.Fail("asset '" + pathValue.AsString() + "' cannot be loaded: " + loaded.error);
    }
    // Returned as the base type; whether it is the kind of asset the field wants is not checked
    // here.
    return loaded.asset;
}

// Returns false for null, when nothing is recorded, and true once the reference is queued. The
// path itself is not looked up here.
bool ReadReference(const JsonValue& v, ReadContext& c, ReadContext::Resolver resolve) {
    if (v.IsNull()) {
        return false;
    }
    const JsonValue path = v.Get("ref");
    const JsonValue component = v.Get("component");
    // The count follows from which known keys are present: ref alone makes 1, ref with component
    // makes 2, and a further member breaks the match.
    const std::size_t expectedSize = component.IsMissing() ? 1 : 2;
    if (!v.IsObject() || !path.IsString() || (!component.IsMissing() && !component.IsString()) ||
        v.Size() != expectedSize) {
        c.Fail("expected {\"ref\": path} or {\"ref\": path, \"component\": type}, got " + v.Dump());
    }
    // A wrong type name fails while the current place is still known. An omitted component is
    // passed on as an empty string.
    if (!component.IsMissing() && c.Types().Find(component.AsString()) == nullptr) {
        c.Fail("unknown component type '" + component.AsString() + "'");
    }
    c.AddReference(path.AsString(), component.IsMissing() ? std::string() : component.AsString(),
                   std::move(resolve));
    return true;
}

}  // namespace detail
}  // namespace engine
