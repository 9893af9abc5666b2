#pragma once

// Field reflection: how serialised fields of components, assets and plain data types are read
// from content files and copied by Instantiate. A type describes itself in a static member
//     static void Reflect(engine::TypeBuilder<T>& type) { type.Field("_speed", &T::_speed); }
// and is registered under its qualified name with `TypeRegistry::Register<T>("Rework.Mover")`.

#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/assets/Asset.h"
#include "engine/assets/JsonValue.h"
#include "engine/assets/LayerMask.h"
#include "engine/assets/SceneReference.h"
#include "engine/core/Component.h"
#include "engine/core/Errors.h"
#include "engine/core/Ref.h"
#include "engine/math/AnimationCurve.h"
#include "engine/math/Color.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"

namespace engine {

class AssetDatabase;
class GameObject;
class TypeRegistry;
struct ProjectSettings;
template <class T>
class TypeBuilder;

/// A content file that does not describe what the game expects. The message names the file, the
/// object id, the component and the field where it went wrong.
class ContentError : public Error {
public:
    using Error::Error;
};

/// Where a reading is and what it may use. Errors raised through `Fail` carry the location.
class ReadContext {
public:
    /// Resolves a reference once every object of the file exists; returns an error text or "".
    using Resolver = std::function<std::string(GameObject& target, Component* named)>;
    struct PendingReference {
        std::string path;
        std::string componentType;
        std::string location;
        Resolver resolve;
    };

    ReadContext(const TypeRegistry& types, AssetDatabase* assets, const ProjectSettings& project,
                std::string file);

    const TypeRegistry& Types() const { return *_types; }
    AssetDatabase* Assets() const { return _assets; }
    const ProjectSettings& Project() const { return *_project; }
    const std::string& File() const { return _file; }

    void SetObject(std::string id) { _object = std::move(id); }
    void SetComponent(std::string type) { _component = std::move(type); }
    void PushField(std::string name) { _fields.push_back(std::move(name)); }
    void PopField() { _fields.pop_back(); }
    /// "file: object 'id': component 'Type': field 'name[2].x'".
    std::string Location() const;
    [[noreturn]] void Fail(const std::string& message) const;

    /// Queues an object reference; files without objects (assets) refuse them.
    void AddReference(std::string path, std::string componentType, Resolver resolve);
    void AllowReferences(bool allowed) { _referencesAllowed = allowed; }
    std::vector<PendingReference>& References() { return _references; }

private:
    const TypeRegistry* _types;
    AssetDatabase* _assets;
    const ProjectSettings* _project;
    std::string _file;
    std::string _object;
    std::string _component;
    std::vector<std::string> _fields;
    std::vector<PendingReference> _references;
    bool _referencesAllowed = true;
};

/// Maps the objects of a copied tree to their copies, for Instantiate.
class CopyContext {
public:
    void Map(const Object* original, Object* copy) { _map[original] = copy; }
    /// The copy of `original`, or `original` itself when it lies outside the copied tree.
    const Object* Remap(const Object* original) const {
        const auto it = _map.find(original);
        return it == _map.end() ? original : it->second;
    }

private:
    std::unordered_map<const Object*, Object*> _map;
};

/// An argument handed to a method called by name (animation events, button bindings).
struct MethodArgument {
    enum class Kind { None, Float, Int, String } kind = Kind::None;
    float floatValue = 0;
    int intValue = 0;
    std::string stringValue;
};

struct FieldInfo {
    std::string name;
    std::function<void(void* object, const JsonValue& value, ReadContext& context)> read;
    std::function<void(void* copy, const void* original, const CopyContext& context)> copy;
    /// Whether the field holds something: a reference that is not null, a list that is not empty.
    std::function<bool(const void* object)> isSet;
    /// A scene must set it (see TypeBuilder::Required).
    bool required = false;
};

struct MethodInfo {
    std::string name;
    MethodArgument::Kind argument = MethodArgument::Kind::None;
    std::function<void(Component& target, const MethodArgument& argument)> invoke;
};

/// What the registry knows of one type.
struct TypeInfo {
    enum class Kind { Component, Asset, Data };

    std::string name;
    std::type_index type = typeid(void);
    Kind kind = Kind::Data;
    std::function<std::unique_ptr<Component>()> createComponent;
    std::function<std::shared_ptr<Asset>()> createAsset;
    /// The whole object from its Component or Asset base, which need not be its first base.
    void* (*componentObject)(Component*) = nullptr;
    void* (*assetObject)(Asset*) = nullptr;
    std::vector<FieldInfo> fields;
    std::vector<MethodInfo> methods;
    /// Rules over the whole object, run after its fields are read; each returns "" or what is wrong.
    std::vector<std::function<std::string(const void* object)>> checks;

    const FieldInfo* FindField(std::string_view fieldName) const;
    const MethodInfo* FindMethod(std::string_view methodName) const;
    /// Reads every member of `object` into the fields of `target` (unknown members fail), then
    /// runs the checks.
    /// `target` is the address of a whole object of this type, not of one of its bases.
    void ReadFields(void* target, const JsonValue& object, ReadContext& context) const;
    /// As above for a component or an asset of this type.
    void ReadFields(Component& target, const JsonValue& object, ReadContext& context) const;
    void ReadFields(Asset& target, const JsonValue& object, ReadContext& context) const;
    /// Copies every field; both addresses are of whole objects of this type.
    void CopyFields(void* copy, const void* original, const CopyContext& context) const;
    void CopyFields(Component& copy, const Component& original, const CopyContext& context) const;
};

struct EnumInfo {
    std::string name;
    std::vector<std::pair<std::string, long long>> values;
};

namespace detail {
/// Type names live for the whole process so that components can point at them.
const std::string* InternTypeName(const std::string& name);
const EnumInfo* FindEnum(const TypeRegistry& types, std::type_index type);

bool ReadBool(const JsonValue& v, ReadContext& c);
long long ReadInteger(const JsonValue& v, ReadContext& c, long long min, long long max);
double ReadNumber(const JsonValue& v, ReadContext& c);
/// A number that fits a float (converting a larger one would be undefined).
float ReadFloat(const JsonValue& v, ReadContext& c);
std::string ReadString(const JsonValue& v, ReadContext& c);
Vector2 ReadVector2(const JsonValue& v, ReadContext& c);
Vector3 ReadVector3(const JsonValue& v, ReadContext& c);
Quaternion ReadQuaternion(const JsonValue& v, ReadContext& c);
Color ReadColor(const JsonValue& v, ReadContext& c);
AnimationCurve ReadCurve(const JsonValue& v, ReadContext& c);
LayerMask ReadLayerMask(const JsonValue& v, ReadContext& c);
long long ReadEnum(const JsonValue& v, ReadContext& c, std::type_index type);
std::shared_ptr<SceneReference> ReadSceneReference(const JsonValue& v, ReadContext& c);
/// Loads the asset named by {"asset": path}; null for JSON null.
std::shared_ptr<Asset> ReadAsset(const JsonValue& v, ReadContext& c, const char* expected);
/// Reads {"ref": path, "component": type} and queues its resolution; false for JSON null.
bool ReadReference(const JsonValue& v, ReadContext& c, ReadContext::Resolver resolve);
std::string DescribeType(std::type_index type);
}  // namespace detail

template <class T>
concept Reflectable = requires(TypeBuilder<T>& builder) {
    T::Reflect(builder);
};

/// The fields of a plain data type, built once from its `Reflect`.
template <Reflectable T>
const TypeInfo& DataTypeInfo();

/// How one field type is read from JSON and copied. Specialised for every supported kind.
template <class T, class = void>
struct FieldTraits {
    static_assert(sizeof(T) == 0, "this field type cannot be serialised; add a FieldTraits specialisation");
};

/// Plain values copy by assignment.
template <class T>
struct PlainCopy {
    static void Copy(T& copy, const T& original, const CopyContext&) { copy = original; }
};

template <>
struct FieldTraits<bool> : PlainCopy<bool> {
    static void Read(const JsonValue& v, bool& out, ReadContext& c) { out = detail::ReadBool(v, c); }
};
template <class T>
struct FieldTraits<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>> : PlainCopy<T> {
    static void Read(const JsonValue& v, T& out, ReadContext& c) {
        out = static_cast<T>(detail::ReadInteger(v, c, static_cast<long long>(std::numeric_limits<T>::min()),
                                                 static_cast<long long>(std::numeric_limits<T>::max())));
    }
};
template <class T>
struct FieldTraits<T, std::enable_if_t<std::is_floating_point_v<T>>> : PlainCopy<T> {
    static void Read(const JsonValue& v, T& out, ReadContext& c) {
        if constexpr (std::is_same_v<T, float>) {
            out = detail::ReadFloat(v, c);
        } else {
            out = static_cast<T>(detail::ReadNumber(v, c));
        }
    }
};
template <>
struct FieldTraits<std::string> : PlainCopy<std::string> {
    static void Read(const JsonValue& v, std::string& out, ReadContext& c) { out = detail::ReadString(v, c); }
};
template <class T>
struct FieldTraits<T, std::enable_if_t<std::is_enum_v<T>>> : PlainCopy<T> {
    static void Read(const JsonValue& v, T& out, ReadContext& c) {
        out = static_cast<T>(detail::ReadEnum(v, c, typeid(T)));
    }
};
template <>
struct FieldTraits<Vector2> : PlainCopy<Vector2> {
    static void Read(const JsonValue& v, Vector2& out, ReadContext& c) { out = detail::ReadVector2(v, c); }
};
template <>
struct FieldTraits<Vector3> : PlainCopy<Vector3> {
    static void Read(const JsonValue& v, Vector3& out, ReadContext& c) { out = detail::ReadVector3(v, c); }
};
template <>
struct FieldTraits<Quaternion> : PlainCopy<Quaternion> {
    static void Read(const JsonValue& v, Quaternion& out, ReadContext& c) {
        out = detail::ReadQuaternion(v, c);
    }
};
template <>
struct FieldTraits<Color> : PlainCopy<Color> {
    static void Read(const JsonValue& v, Color& out, ReadContext& c) { out = detail::ReadColor(v, c); }
};
template <>
struct FieldTraits<AnimationCurve> : PlainCopy<AnimationCurve> {
    static void Read(const JsonValue& v, AnimationCurve& out, ReadContext& c) {
        out = detail::ReadCurve(v, c);
    }
};
template <>
struct FieldTraits<LayerMask> : PlainCopy<LayerMask> {
    static void Read(const JsonValue& v, LayerMask& out, ReadContext& c) {
        out = detail::ReadLayerMask(v, c);
    }
};
/// Scene references are shared, not copied: identity is what level lists compare.
template <>
struct FieldTraits<std::shared_ptr<SceneReference>> : PlainCopy<std::shared_ptr<SceneReference>> {
    static void Read(const JsonValue& v, std::shared_ptr<SceneReference>& out, ReadContext& c) {
        out = detail::ReadSceneReference(v, c);
    }
};
/// Assets are shared by every holder.
template <class T>
struct FieldTraits<std::shared_ptr<T>, std::enable_if_t<std::is_base_of_v<Asset, T>>>
    : PlainCopy<std::shared_ptr<T>> {
    static void Read(const JsonValue& v, std::shared_ptr<T>& out, ReadContext& c) {
        std::shared_ptr<Asset> asset = detail::ReadAsset(v, c, typeid(T).name());
        out = std::dynamic_pointer_cast<T>(asset);
        if (asset && !out) {
            c.Fail("asset '" + asset->Path() + "' is not a " + detail::DescribeType(typeid(T)));
        }
    }
};
template <class T>
struct FieldTraits<std::vector<T>> {
    static void Read(const JsonValue& v, std::vector<T>& out, ReadContext& c) {
        if (!v.IsArray()) {
            c.Fail("expected an array, got " + v.KindName());
        }
        // Sized first: queued references point into the elements, which must not move again.
        out.clear();
        out.resize(v.Size());
        for (std::size_t i = 0; i < v.Size(); ++i) {
            c.PushField("[" + std::to_string(i) + "]");
            FieldTraits<T>::Read(v.At(i), out[i], c);
            c.PopField();
        }
    }
    static void Copy(std::vector<T>& copy, const std::vector<T>& original, const CopyContext& c) {
        copy.clear();
        copy.resize(original.size());
        for (std::size_t i = 0; i < original.size(); ++i) {
            FieldTraits<T>::Copy(copy[i], original[i], c);
        }
    }
};

/// Object references: {"ref": "player/Model"} for an object, a transform or the first component
/// of the field's type; {"ref": "player", "component": "Rework.CharacterPhysics"} for one named
/// component. Copies made by Instantiate point into the copy when the target was copied too.
template <class T>
struct FieldTraits<Ref<T>> {
    static void Read(const JsonValue& v, Ref<T>& out, ReadContext& c) {
        out.Reset();
        detail::ReadReference(v, c, [&out](GameObject& target, Component* named) -> std::string {
            return Resolve(target, named, out);
        });
    }
    static void Copy(Ref<T>& copy, const Ref<T>& original, const CopyContext& c) {
        const Object* owner = original.Owner();
        const Object* mapped = c.Remap(owner);
        if (owner == nullptr || mapped == owner) {
            copy = original;
            return;
        }
        auto* mappedObject = const_cast<Object*>(mapped);
        if constexpr (std::is_same_v<T, Transform>) {
            copy = Ref<T>(&static_cast<GameObject*>(mappedObject)->GetTransform(), mapped);
        } else {
            copy = Ref<T>(dynamic_cast<T*>(mappedObject), mapped);
        }
    }

private:
    static std::string Resolve(GameObject& target, Component* named, Ref<T>& out);
};

/// Plain data types with a `Reflect` read as JSON objects, field by field.
template <class T>
struct FieldTraits<
    T, std::enable_if_t<Reflectable<T> && !std::is_base_of_v<Component, T> && !std::is_base_of_v<Asset, T>>> {
    static void Read(const JsonValue& v, T& out, ReadContext& c) {
        if (!v.IsObject()) {
            c.Fail("expected an object, got " + v.KindName());
        }
        DataTypeInfo<T>().ReadFields(&out, v, c);
    }
    static void Copy(T& copy, const T& original, const CopyContext& c) {
        DataTypeInfo<T>().CopyFields(&copy, &original, c);
    }
};

/// Whether a field's value holds something: not empty for lists and texts, not null for
/// references; values of other kinds always do.
template <class F>
bool IsSet(const F& value) {
    if constexpr (requires { value.empty(); }) {
        return !value.empty();
    } else if constexpr (requires { value.IsMissing(); }) {
        return !value.IsMissing();
    } else if constexpr (requires { static_cast<bool>(value); } && !std::is_arithmetic_v<F> &&
                         !std::is_enum_v<F>) {
        return static_cast<bool>(value);
    } else {
        return true;
    }
}

/// Describes the serialised fields and the by-name methods of T.
template <class T>
class TypeBuilder {
public:
    explicit TypeBuilder(TypeInfo& info) : _info(&info) {}

    /// Declares a serialised field read from the file member `name`.
    template <class F>
    TypeBuilder& Field(std::string name, F T::*member) {
        _info->fields.push_back(FieldInfo{
            std::move(name),
            [member](void* object, const JsonValue& value, ReadContext& context) {
                FieldTraits<F>::Read(value, static_cast<T*>(object)->*member, context);
            },
            [member](void* copy, const void* original, const CopyContext& context) {
                FieldTraits<F>::Copy(static_cast<T*>(copy)->*member, static_cast<const T*>(original)->*member,
                                     context);
            },
            [member](const void* object) { return IsSet(static_cast<const T*>(object)->*member); }});
        return *this;
    }

    /// Marks the field declared last as one the game cannot run without: a scene whose component
    /// leaves it unset, null or empty fails to load (and `--check-content` fails), naming the file,
    /// object, component and field. Prefab files may leave it to the scenes that use them.
    TypeBuilder& Required() {
        if (_info->fields.empty()) {
            throw InvalidOperationError(_info->name + ": Required() needs a field declared before it");
        }
        _info->fields.back().required = true;
        return *this;
    }

    /// Adds a rule the object must meet once its fields are read (ranges, required entries);
    /// `check` returns "" or what is wrong, and reading fails with the location and that text.
    TypeBuilder& Check(std::function<std::string(const T&)> check) {
        _info->checks.push_back(
            [check = std::move(check)](const void* object) { return check(*static_cast<const T*>(object)); });
        return *this;
    }

    /// Takes over the fields and methods of a reflected base class (declare it first).
    template <class B>
    requires std::is_base_of_v<B, T> && Reflectable<B> TypeBuilder& Base() {
        TypeInfo base;
        TypeBuilder<B> builder(base);
        B::Reflect(builder);
        for (FieldInfo& field : base.fields) {
            _info->fields.push_back(
                FieldInfo{field.name,
                          [read = field.read](void* object, const JsonValue& value, ReadContext& context) {
                              read(static_cast<B*>(static_cast<T*>(object)), value, context);
                          },
                          [copy = field.copy](void* c, const void* original, const CopyContext& context) {
                              copy(static_cast<B*>(static_cast<T*>(c)),
                                   static_cast<const B*>(static_cast<const T*>(original)), context);
                          },
                          [isSet = field.isSet](const void* object) {
                              return isSet(static_cast<const B*>(static_cast<const T*>(object)));
                          },
                          field.required});
        }
        for (MethodInfo& method : base.methods) {
            _info->methods.push_back(std::move(method));
        }
        for (auto& check : base.checks) {
            _info->checks.push_back([check = std::move(check)](const void* object) {
                return check(static_cast<const B*>(static_cast<const T*>(object)));
            });
        }
        return *this;
    }

    /// Declares a method that content (animation events, buttons) may call by name.
    TypeBuilder& Method(std::string name, void (T::*method)()) {
        return AddMethod(std::move(name), MethodArgument::Kind::None,
                         [method](T& target, const MethodArgument&) { (target.*method)(); });
    }
    TypeBuilder& Method(std::string name, void (T::*method)(float)) {
        return AddMethod(std::move(name), MethodArgument::Kind::Float,
                         [method](T& target, const MethodArgument& a) { (target.*method)(a.floatValue); });
    }
    TypeBuilder& Method(std::string name, void (T::*method)(int)) {
        return AddMethod(std::move(name), MethodArgument::Kind::Int,
                         [method](T& target, const MethodArgument& a) { (target.*method)(a.intValue); });
    }
    TypeBuilder& Method(std::string name, void (T::*method)(const std::string&)) {
        return AddMethod(std::move(name), MethodArgument::Kind::String,
                         [method](T& target, const MethodArgument& a) { (target.*method)(a.stringValue); });
    }

private:
    template <class F>
    TypeBuilder& AddMethod(std::string name, MethodArgument::Kind kind, F call) {
        if constexpr (std::is_base_of_v<Component, T>) {
            _info->methods.push_back(
                MethodInfo{std::move(name), kind, [call](Component& target, const MethodArgument& argument) {
                               call(dynamic_cast<T&>(target), argument);
                           }});
        } else {
            static_assert(std::is_base_of_v<Component, T>, "only components have methods called by name");
        }
        return *this;
    }

    TypeInfo* _info;
};

template <Reflectable T>
const TypeInfo& DataTypeInfo() {
    static const TypeInfo info = [] {
        TypeInfo built;
        built.name = detail::DescribeType(typeid(T));
        built.type = typeid(T);
        TypeBuilder<T> builder(built);
        T::Reflect(builder);
        return built;
    }();
    return info;
}

template <class T>
std::string FieldTraits<Ref<T>>::Resolve(GameObject& target, Component* named, Ref<T>& out) {
    if constexpr (std::is_same_v<T, GameObject>) {
        out = Ref<T>(&target);
    } else if constexpr (std::is_same_v<T, Transform>) {
        out = Ref<T>(&target.GetTransform(), &target);
    } else if (named != nullptr) {
        T* typed = dynamic_cast<T*>(named);
        if (typed == nullptr) {
            return "component '" + named->TypeName() + "' is not a " + detail::DescribeType(typeid(T));
        }
        out = Ref<T>(typed, named);
    } else {
        for (const auto& component : target.Components()) {
            if (T* typed = dynamic_cast<T*>(component.get())) {
                out = Ref<T>(typed, component.get());
                return {};
            }
        }
        return "object '" + target.Name() + "' has no component that is a " + detail::DescribeType(typeid(T));
    }
    return {};
}

}  // namespace engine
