/*
 * Turns the parsed JSON of a scene or a prefab into a tree of GameObjects. Building runs depth
 * first: each description becomes a new object or a copy of a prefab's tree, gets its own
 * properties and components, then its children. Object references met on the way are only queued
 * in _context, while _ids records which objects answer to which id; once the whole tree stands,
 * ResolveReferences looks the paths up and fills the fields. Scenes then have their required
 * fields checked. _context also carries the current object, component and field, so it must be
 * kept in step with the building for errors to name the right place.
 */
#include "engine/assets/SceneBuilder.h"

#include <algorithm>
#include <initializer_list>
#include <set>

#include "engine/assets/AssetDatabase.h"
#include "engine/assets/ProjectSettings.h"
#include "engine/assets/TypeRegistry.h"
#include "engine/assets/detail/CloneTree.h"
#include "engine/core/GameObject.h"

namespace engine {

namespace {
// A key outside this list fails the load, so a misspelt key is reported instead of being ignored.
// A new key must be added here as well as read in BuildObject.
constexpr std::initializer_list<const char*> ObjectKeys = {
    "id", "name", "active", "layer", "position", "rotation", "scale", "components", "children"};
// There is no "components" here: an instance changes the components its prefab already has through
// "overrides" and cannot add new ones.
constexpr std::initializer_list<const char*> InstanceKeys = {
    "prefab", "id", "name", "active", "layer", "position", "rotation", "scale", "overrides", "children"};

// Counts exactly the descriptions that will call Progressed: a prefab instance counts once,
// whatever its prefab contains, plus the children listed beside it. Two roots, one of them with
// three children, give 5.
std::size_t CountObjects(const JsonValue& objects) {
    std::size_t count = 0;
    for (std::size_t i = 0; i < objects.Size(); ++i) {
        count += 1 + CountObjects(objects.At(i).Get("children"));
    }
    return count;
}
}  // namespace

// The database is kept as a pointer and also supplies the types and project settings, so it must
// outlive the builder.
SceneBuilder::SceneBuilder(AssetDatabase& assets, std::string file)
    : _assets(&assets), _context(assets.Types(), &assets, assets.Project(), std::move(file)) {}

std::vector<std::unique_ptr<GameObject>> SceneBuilder::BuildScene(
    const JsonValue& document, const std::function<void(float)>& progress) {
    if (!document.IsObject()) {
        _context.Fail("expected a scene object {\"objects\": [...]}, got " + document.KindName());
    }
    for (const std::string& key : document.Keys()) {
        if (key != "objects") {
            _context.Fail("unknown key '" + key + "' (a scene has \"objects\")");
        }
    }
    const JsonValue objects = document.Get("objects");
    // A scene without "objects" is accepted and yields no roots; a value of another kind is an
    // error.
    if (!objects.IsMissing() && !objects.IsArray()) {
        _context.Fail("'objects' must be an array, got " + objects.KindName());
    }
    _progress = progress;
    // Must be known before the first object is built, as Progressed divides by it.
    _total = CountObjects(objects);
    std::vector<std::unique_ptr<GameObject>> roots;
    for (std::size_t i = 0; i < objects.Size(); ++i) {
        roots.push_back(BuildObject(objects.At(i)));
    }
    // Waits until the last root is built, so that an object may refer to one that comes later in
    // the file.
    ResolveReferences();
    for (const auto& root : roots) {
        CheckRequiredFields(*root);
    }
    return roots;
}

// After every reference is resolved and every override applied: a field a type requires must be
// set in the scene as built.
void SceneBuilder::CheckRequiredFields(const GameObject& object) {
    for (const auto& component : object.Components()) {
        const TypeInfo* info = _context.Types().Find(component->TypeName());
        // Without componentObject there is no way to get from the Component base to the address
        // that isSet expects.
        if (info == nullptr || info->componentObject == nullptr) {
            continue;
        }
        // isSet casts its void pointer straight to the registered type. Passing the Component
        // address instead would read the wrong memory when Component is not the first base.
        const void* whole = info->componentObject(component.get());
        for (const FieldInfo& field : info->fields) {
            if (field.required && !field.isSet(whole)) {
                // The context still names whatever was built last, so the location is set anew
                // before failing. The pushed field needs no pop because Fail does not return.
                _context.SetObject(IdOf(object));
                _context.SetComponent(info->name);
                _context.PushField(field.name);
                _context.Fail("is required and not set (null, missing or empty)");
            }
        }
    }
    for (const auto& child : object.Children()) {
        CheckRequiredFields(*child);
    }
}

// Searches the id table backwards, which is slow but only needed for an error message. Objects
// inside a prefab copy are not in the table, only the copy's root is, so they are reported by
// name.
std::string SceneBuilder::IdOf(const GameObject& object) const {
    for (const auto& [id, objects] : _ids) {
        if (std::find(objects.begin(), objects.end(), &object) != objects.end()) {
            return id;
        }
    }
    return object.Name();
}

// Builds the single root of a prefab file. Required fields are not checked here, since the scene
// using the prefab may still set them through overrides.
std::unique_ptr<GameObject> SceneBuilder::BuildPrefab(const JsonValue& document) {
    const JsonValue object = document.Get("object");
    for (const std::string& key : document.Keys()) {
        if (key != "object") {
            _context.Fail("unknown key '" + key + "' (a prefab has \"object\")");
        }
    }
    if (!object.IsObject()) {
        _context.Fail("expected a prefab {\"object\": {...}}");
    }
    std::unique_ptr<GameObject> root = BuildObject(object);
    ResolveReferences();
    return root;
}

void SceneBuilder::Progressed() {
    ++_built;
    // BuildPrefab sets no callback or total, so nothing is reported there. In a scene of four
    // objects the second one reports 0.5; a parent reports before its children.
    if (_progress && _total > 0) {
        _progress(static_cast<float>(_built) / static_cast<float>(_total));
    }
}

std::unique_ptr<GameObject> SceneBuilder::BuildObject(const JsonValue& desc) {
    if (!desc.IsObject()) {
        _context.Fail("expected an object description, got " + desc.KindName());
    }
    // Has to come before the key check, because instances allow a different set of keys.
    if (desc.Has("prefab")) {
        return BuildPrefabInstance(desc);
    }
    const JsonValue name = desc.Get("name");
    const JsonValue id = desc.Get("id");
    if ((!name.IsMissing() && !name.IsString()) || (!id.IsMissing() && !id.IsString())) {
        _context.Fail("'id' and 'name' must be strings");
    }
    if (name.IsMissing() && id.IsMissing()) {
        _context.Fail("an object needs an 'id' or a 'name'");
    }
    // The written id wins and the name stands in for it: {"name": "Door"} is referred to as
    // "Door". In the other direction, an object with only an id takes that id as its name.
    const std::string objectId = id.IsString() ? id.AsString() : name.AsString();
    _context.SetObject(objectId);
    for (const std::string& key : desc.Keys()) {
        if (std::none_of(ObjectKeys.begin(), ObjectKeys.end(), [&](const char* k) { return key == k; })) {
            _context.Fail("unknown key '" + key + "'");
        }
    }
    ClaimId(id);
    auto object = GameObject::Create(name.IsString() ? name.AsString() : objectId);
    // The raw pointer stays valid when the owning unique_ptr is later moved to the parent or the
    // list of roots.
    _ids[objectId].push_back(object.get());
    ApplyObjectProperties(*object, desc);
    AddComponents(*object, desc.Get("components"));
    Progressed();
    // Children come last because building one puts its own id into the context; an error in this
    // object's components after that would name the wrong object.
    AddChildren(*object, desc.Get("children"));
    return object;
}

std::unique_ptr<GameObject> SceneBuilder::BuildPrefabInstance(const JsonValue& desc) {
    const JsonValue prefab = desc.Get("prefab");
    const JsonValue id = desc.Get("id");
    const JsonValue name = desc.Get("name");
    // A provisional label for errors: without an id the prefab path is used until the name of the
    // copy is known.
    const std::string objectId = id.IsString() ? id.AsString() : prefab.IsString() ? prefab.AsString() : "";
    _context.SetObject(objectId);
    if (!prefab.IsString() || (!id.IsMissing() && !id.IsString()) ||
        (!name.IsMissing() && !name.IsString())) {
        _context.Fail("'prefab' must be a path, 'id' and 'name' strings");
    }
    for (const std::string& key : desc.Keys()) {
        if (std::none_of(InstanceKeys.begin(), InstanceKeys.end(), [&](const char* k) { return key == k; })) {
            _context.Fail("unknown key '" + key + "' of a prefab instance");
        }
    }
    ClaimId(id);
    std::string error;
    const std::shared_ptr<PrefabAsset> asset = _assets->LoadAs<PrefabAsset>(prefab.AsString(), &error);
    _context.SetObject(objectId);  // loading the prefab may have read other files
    if (!asset) {
        _context.Fail("prefab '" + prefab.AsString() + "' cannot be loaded: " + error);
    }
    CopyContext copies;
    // The loaded asset may be shared, so the instance gets its own tree and the changes below do
    // not reach the prefab.
    std::unique_ptr<GameObject> instance = detail::CloneTree(asset->Root(), _assets->Types(), copies);
    if (name.IsString()) {
        instance->SetName(name.AsString());
    }
    // Like any object, an instance without an id is found by its name.
    if (!id.IsString()) {
        _context.SetObject(instance->Name());
    }
    // Follows the renaming above, so an instance without an id is registered under its final name.
    // Only the root is registered; objects inside are reached by a path such as "door/Handle".
    _ids[id.IsString() ? id.AsString() : instance->Name()].push_back(instance.get());
    ApplyObjectProperties(*instance, desc);
    // Runs before the extra children are added, so override paths are looked up only among the
    // objects that came with the prefab.
    ApplyOverrides(*instance, desc.Get("overrides"));
    Progressed();
    AddChildren(*instance, desc.Get("children"));
    return instance;
}

// Names may repeat (a reference to one then reads as ambiguous); a written id must not.
void SceneBuilder::ClaimId(const JsonValue& id) {
    // Only written ids enter this set. An id "Door" next to an unnamed-id object called "Door"
    // passes here, but both land in the same _ids entry and a reference to "Door" fails as
    // ambiguous.
    if (id.IsString() && !_explicitIds.insert(id.AsString()).second) {
        _context.Fail("duplicate id '" + id.AsString() + "' (an id names one object of the file)");
    }
}

// Keys that are left out change nothing, so a new object keeps its defaults and an instance keeps
// the values of its prefab.
void SceneBuilder::ApplyObjectProperties(GameObject& object, const JsonValue& desc) {
    const JsonValue active = desc.Get("active");
    if (!active.IsMissing()) {
        _context.PushField("active");
        object.SetActive(detail::ReadBool(active, _context));
        _context.PopField();
    }
    const JsonValue layer = desc.Get("layer");
    if (!layer.IsMissing()) {
        _context.PushField("layer");
        if (layer.IsString()) {
            const int index = _context.Project().LayerIndex(layer.AsString());
            if (index < 0) {
                _context.Fail("unknown layer '" + layer.AsString() + "'");
            }
            object.SetLayer(index);
        } else {
            // The bounds match the bit positions of a 32-bit mask and keep the cast to int
            // lossless.
            object.SetLayer(static_cast<int>(detail::ReadInteger(layer, _context, 0, 31)));
        }
        _context.PopField();
    }
    Transform& transform = object.GetTransform();
    // Position, rotation and scale are local to the parent, which the object only receives later,
    // in AddChildren.
    if (const JsonValue v = desc.Get("position"); !v.IsMissing()) {
        _context.PushField("position");
        transform.SetLocalPosition(detail::ReadVector3(v, _context));
        _context.PopField();
    }
    if (const JsonValue v = desc.Get("rotation"); !v.IsMissing()) {
        _context.PushField("rotation");
        transform.SetLocalRotation(detail::ReadQuaternion(v, _context));
        _context.PopField();
    }
    if (const JsonValue v = desc.Get("scale"); !v.IsMissing()) {
        _context.PushField("scale");
        transform.SetLocalScale(detail::ReadVector3(v, _context));
        _context.PopField();
    }
}

void SceneBuilder::AddComponents(GameObject& object, const JsonValue& components) {
    if (components.IsMissing()) {
        return;
    }
    if (!components.IsArray()) {
        _context.Fail("'components' must be an array, got " + components.KindName());
    }
    for (std::size_t i = 0; i < components.Size(); ++i) {
        const JsonValue desc = components.At(i);
        const JsonValue type = desc.Get("type");
        if (!desc.IsObject() || !type.IsString()) {
            _context.Fail("component " + std::to_string(i) + " needs a \"type\"");
        }
        _context.SetComponent(type.AsString());
        for (const std::string& key : desc.Keys()) {
            if (key != "type" && key != "enabled" && key != "fields") {
                _context.Fail("unknown key '" + key + "'");
            }
        }
        const TypeInfo* info = _context.Types().Find(type.AsString());
        // The registry also holds assets and plain data types, which have no createComponent to
        // call.
        if (info == nullptr || info->kind != TypeInfo::Kind::Component) {
            _context.Fail("unknown component type '" + type.AsString() + "'");
        }
        Component& component =
            object.AddComponent(info->createComponent(), detail::InternTypeName(info->name));
        if (const JsonValue enabled = desc.Get("enabled"); !enabled.IsMissing()) {
            _context.PushField("enabled");
            component.SetEnabled(detail::ReadBool(enabled, _context));
            _context.PopField();
        }
        const JsonValue fields = desc.Get("fields");
        if (!fields.IsMissing() && !fields.IsObject()) {
            _context.Fail("'fields' must be an object, got " + fields.KindName());
        }
        // Also called when "fields" is left out, so that the type's checks still see the default
        // values.
        info->ReadFields(component, fields, _context);
        // Cleared so that later errors about the object or its children do not name this
        // component.
        _context.SetComponent({});
    }
}

void SceneBuilder::ApplyOverrides(GameObject& instance, const JsonValue& overrides) {
    if (overrides.IsMissing()) {
        return;
    }
    if (!overrides.IsObject()) {
        _context.Fail("'overrides' must be an object, got " + overrides.KindName());
    }
    // Reading one component twice would leave the first reading's queued references dangling.
    std::set<const Component*> overridden;
    overrides.ForEachMember([&](const std::string& key, JsonValue fields) {
        // "Body/Arm:Rework.Mover" splits into the child path "Body/Arm" and the type
        // "Rework.Mover"; a key without a colon means the instance's root. Splitting at the last
        // colon lets child names contain one.
        const auto colon = key.rfind(':');
        const std::string childPath = colon == std::string::npos ? std::string() : key.substr(0, colon);
        const std::string typeName = colon == std::string::npos ? key : key.substr(colon + 1);
        _context.SetComponent(typeName);
        GameObject* target = childPath.empty() ? &instance : instance.FindChild(childPath);
        if (target == nullptr) {
            _context.Fail("the prefab has no child '" + childPath + "'");
        }
        const TypeInfo* info = _context.Types().Find(typeName);
        Component* component = nullptr;
        // Takes the first component of that type, so a second one of the same type on the object
        // cannot be overridden.
        for (const auto& c : target->Components()) {
            if (c->TypeName() == typeName) {
                component = c.get();
                break;
            }
        }
        if (info == nullptr || component == nullptr) {
            _context.Fail("the prefab has no component '" + typeName + "' to override");
        }
        if (!fields.IsObject()) {
            _context.Fail("an override must be an object of fields");
        }
        // Compares components and not keys, because different keys can mean the same one:
        // "Rework.Mover" and ":Rework.Mover" both name the root's.
        if (!overridden.insert(component).second) {
            _context.Fail("the component is overridden twice (by '" + key + "' and an earlier key)");
        }
        info->ReadFields(*component, fields, _context);
        _context.SetComponent({});
    });
}

void SceneBuilder::AddChildren(GameObject& object, const JsonValue& children) {
    if (children.IsMissing()) {
        return;
    }
    if (!children.IsArray()) {
        _context.Fail("'children' must be an array, got " + children.KindName());
    }
    for (std::size_t i = 0; i < children.Size(); ++i) {
        object.AddChild(BuildObject(children.At(i)));
    }
}

GameObject* SceneBuilder::FindByPath(const std::string& path, std::string& error) const {
    // "player/Model/Hand" looks up the id "player" and hands "Model/Hand" to FindChild. Without a
    // slash, substr up to npos yields the whole path as the id. A null result comes with an error
    // text in each case.
    const auto slash = path.find('/');
    const std::string id = path.substr(0, slash);
    const auto it = _ids.find(id);
    if (it == _ids.end()) {
        error = "reference to nothing: no object has the id '" + id + "'";
        return nullptr;
    }
    // Repeated names are legal until something refers to them; picking the first would make the
    // result depend on file order.
    if (it->second.size() > 1) {
        error =
            "ambiguous reference: " + std::to_string(it->second.size()) + " objects have the id '" + id + "'";
        return nullptr;
    }
    GameObject* object = it->second.front();
    if (slash != std::string::npos) {
        object = object->FindChild(path.substr(slash + 1));
        if (object == nullptr) {
            error = "reference to nothing: '" + id + "' has no child '" + path.substr(slash + 1) + "'";
        }
    }
    return object;
}

void SceneBuilder::ResolveReferences() {
    for (auto& reference : _context.References()) {
        std::string error;
        GameObject* target = FindByPath(reference.path, error);
        Component* named = nullptr;
        // With no component named, named stays null and the resolver picks the first component
        // that fits the field's type.
        if (target != nullptr && !reference.componentType.empty()) {
            for (const auto& c : target->Components()) {
                if (c->TypeName() == reference.componentType) {
                    named = c.get();
                    break;
                }
            }
            if (named == nullptr) {
                error = "reference to nothing: '" + reference.path + "' has no component '" +
                        reference.componentType + "'";
            }
        }
        if (error.empty()) {
            // An empty error implies that target is not null, since FindByPath sets a text
            // whenever it returns null. The resolver writes through a captured reference to the
            // field, so the field must not have moved or been destroyed since it was read.
            error = reference.resolve(*target, named);
        }
        if (!error.empty()) {
            // Thrown directly instead of through Fail, because the context now describes the last
            // object built, while the reference carries its own location.
            throw ContentError(reference.location + ": " + error);
        }
    }
    // The resolvers refer to fields of the built objects, so they are dropped once they have run.
    _context.References().clear();
}

}  // namespace engine
