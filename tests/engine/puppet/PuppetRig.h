#pragma once

#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/ConeTwistJoint.h"
#include "engine/physics/HingeJoint.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/puppet/PuppetController.h"
#include "engine/puppet/PuppetModule.h"
#include "tests/engine/physics/PhysicsFixture.h"

namespace engine::testing {

/// A small humanoid built in code: an animated rig of plain bones under "Model" and a ragdoll of
/// ten boxes and a sphere joined by cone-twist and hinge joints under "Ragdoll" (nested as the
/// bones are, the hips body holding the rest), standing on
/// the fixture's floor with its feet 5 cm above it. Each body's object sits at its bone's pose.
struct PuppetRig {
    GameObject* model = nullptr;
    GameObject* ragdoll = nullptr;
    PuppetController* puppet = nullptr;
    std::vector<Transform*> bones;
    std::vector<Rigidbody*> bodies;

    Transform& Bone(const std::string& name) const {
        for (Transform* bone : bones) {
            if (bone->GetGameObject().Name() == name) {
                return *bone;
            }
        }
        throw std::out_of_range(name);
    }
};

namespace rig_detail {

struct Part {
    const char* name;
    const char* parent;  ///< bone parent; nullptr for the hips
    Vector3 local;       ///< bone position relative to its parent bone
    Vector3 size;        ///< box size; x == 0: a sphere of radius size.y
    Vector3 center;      ///< collider centre relative to the bone
    enum { Root, Cone, Hinge, None } joint;
};

inline Rigidbody& CreatePart(Scene& scene, const Part& part, const Transform& bone, GameObject& ragdoll,
                             const std::string& prefix, int layer) {
    GameObject& object = scene.CreateObject(prefix + "R" + part.name, &ragdoll);
    object.SetLayer(layer);  // before the collider joins the world
    object.GetTransform().SetPositionAndRotation(bone.Position(), bone.Rotation());
    if (part.size.x == 0) {
        auto& sphere = object.AddComponent<SphereCollider>();
        sphere.SetRadius(part.size.y);
        sphere.SetCenter(part.center);
    } else {
        auto& box = object.AddComponent<BoxCollider>();
        box.SetSize(part.size);
        box.SetCenter(part.center);
    }
    auto& body = object.AddComponent<Rigidbody>();
    body.SetMass(part.size.x == 0 ? 4.0f : 2 + 20 * part.size.x * part.size.y);
    body.SetDrag(0.2f);
    body.SetAngularDrag(3);
    return body;
}

inline Rigidbody* BodyOf(const PuppetRig& rig, const std::vector<Rigidbody*>& bodies, const char* name) {
    for (std::size_t i = 0; i < rig.bones.size(); ++i) {
        if (rig.bones[i]->GetGameObject().Name() == name) {
            return bodies[i];
        }
    }
    return nullptr;
}

inline Joint* Connect(const Part& part, Rigidbody& body, Rigidbody& parent) {
    GameObject& object = body.GetGameObject();
    if (part.joint == Part::Hinge) {
        auto& hinge = object.AddComponent<HingeJoint>();
        hinge.SetAxis({1, 0, 0});
        // Positive angles turn about +x: a knee bends the foot back, an elbow the hand forward.
        const bool knee = std::string(part.name).find("Leg") != std::string::npos;
        hinge.SetLimits(true, knee ? -5 : -130, knee ? 130 : 5);
        hinge.SetConnectedBody(&parent);
        return &hinge;
    }
    auto& cone = object.AddComponent<ConeTwistJoint>();
    cone.SetAxis(part.center.y < 0 ? Vector3(0, -1, 0) : Vector3(0, 1, 0));
    cone.SetLimits(50, 50, 30);
    cone.SetConnectedBody(&parent);
    return &cone;
}

}  // namespace rig_detail

/// Builds the rig in `scene` at `origin` (the point between the feet on the ground); `prefix`
/// names the model, ragdoll and body objects apart when there are several; the bodies are on
/// `layer`.
inline PuppetRig CreatePuppetRig(Scene& scene, Vector3 origin = {}, const std::string& prefix = "",
                                 int layer = 0) {
    using rig_detail::Part;
    static const Part parts[] = {
        {"Hips", nullptr, {0, 1.0f, 0}, {0.3f, 0.2f, 0.2f}, {}, Part::Root},
        {"Spine", "Hips", {0, 0.1f, 0}, {0.3f, 0.4f, 0.2f}, {0, 0.2f, 0}, Part::Cone},
        {"Head", "Spine", {0, 0.45f, 0}, {0, 0.12f, 0}, {0, 0.12f, 0}, Part::Cone},
        {"LeftUpperArm", "Spine", {-0.25f, 0.35f, 0}, {0.08f, 0.28f, 0.08f}, {0, -0.14f, 0}, Part::Cone},
        {"LeftForearm", "LeftUpperArm", {0, -0.3f, 0}, {0.07f, 0.25f, 0.07f}, {0, -0.125f, 0}, Part::Hinge},
        {"LeftHand", "LeftForearm", {0, -0.25f, 0}, {}, {}, Part::None},
        {"RightUpperArm", "Spine", {0.25f, 0.35f, 0}, {0.08f, 0.28f, 0.08f}, {0, -0.14f, 0}, Part::Cone},
        {"RightForearm", "RightUpperArm", {0, -0.3f, 0}, {0.07f, 0.25f, 0.07f}, {0, -0.125f, 0}, Part::Hinge},
        {"RightHand", "RightForearm", {0, -0.25f, 0}, {}, {}, Part::None},
        {"LeftUpperLeg", "Hips", {-0.1f, -0.1f, 0}, {0.12f, 0.4f, 0.12f}, {0, -0.2f, 0}, Part::Cone},
        {"LeftLowerLeg", "LeftUpperLeg", {0, -0.4f, 0}, {0.1f, 0.45f, 0.1f}, {0, -0.225f, 0}, Part::Hinge},
        {"RightUpperLeg", "Hips", {0.1f, -0.1f, 0}, {0.12f, 0.4f, 0.12f}, {0, -0.2f, 0}, Part::Cone},
        {"RightLowerLeg", "RightUpperLeg", {0, -0.4f, 0}, {0.1f, 0.45f, 0.1f}, {0, -0.225f, 0}, Part::Hinge},
    };
    PuppetRig rig;
    rig.model = &scene.CreateObject(prefix + "Model");
    rig.model->GetTransform().SetPosition(origin);
    rig.ragdoll = &scene.CreateObject(prefix + "Ragdoll");
    std::vector<Rigidbody*> partBodies;
    for (const Part& part : parts) {
        Transform* parent = part.parent != nullptr ? &rig.Bone(part.parent) : &rig.model->GetTransform();
        GameObject& bone = scene.CreateObject(part.name, &parent->GetGameObject());
        bone.GetTransform().SetLocalPosition(part.local);
        rig.bones.push_back(&bone.GetTransform());
        if (part.joint == Part::None) {
            partBodies.push_back(nullptr);
            continue;
        }
        // Nested like the rig, so the hips body's object holds the whole ragdoll.
        Rigidbody* parentBody =
            part.parent != nullptr ? rig_detail::BodyOf(rig, partBodies, part.parent) : nullptr;
        GameObject& holder = parentBody != nullptr ? parentBody->GetGameObject() : *rig.ragdoll;
        Rigidbody& body = rig_detail::CreatePart(scene, part, bone.GetTransform(), holder, prefix, layer);
        Joint* joint = parentBody != nullptr ? rig_detail::Connect(part, body, *parentBody) : nullptr;
        partBodies.push_back(&body);
        rig.bodies.push_back(&body);
        if (rig.puppet == nullptr) {
            rig.puppet = &rig.ragdoll->AddComponent<PuppetController>();
            rig.puppet->SetTargetRoot(&rig.model->GetTransform());
        }
        rig.puppet->AddMuscle(body, bone.GetTransform(), joint);
    }
    return rig;
}

/// The physics fixture with the puppet module installed.
class PuppetFixture : public PhysicsFixture {
protected:
    PuppetFixture() { InstallPuppet(GetEngine()); }

    PuppetRig CreateRig(Vector3 origin = {}, const std::string& prefix = "") {
        return CreatePuppetRig(GetScene(), origin, prefix);
    }

    /// Lowest point of any ragdoll collider, metres (the boxes' corners and the sphere's bottom).
    static float LowestPoint(const PuppetRig& rig) {
        float lowest = 1e9f;
        for (Rigidbody* body : rig.bodies) {
            const Transform& t = body->GetTransform();
            if (auto* box = body->GetComponent<BoxCollider>()) {
                const Vector3 half = box->Size() * 0.5f;
                for (int corner = 0; corner < 8; ++corner) {
                    const Vector3 local = box->Center() + Vector3((corner & 1) ? half.x : -half.x,
                                                                  (corner & 2) ? half.y : -half.y,
                                                                  (corner & 4) ? half.z : -half.z);
                    lowest = std::min(lowest, t.TransformPoint(local).y);
                }
            } else if (auto* sphere = body->GetComponent<SphereCollider>()) {
                lowest = std::min(lowest, t.TransformPoint(sphere->Center()).y - sphere->Radius());
            }
        }
        return lowest;
    }

    /// Largest distance between a body and its bone's animated target, metres.
    static float WorstPinError(const PuppetRig& rig) {
        float worst = 0;
        for (std::size_t i = 0; i < rig.puppet->Muscles().size(); ++i) {
            const Rigidbody* body = rig.puppet->Muscles()[i].body.Get();
            worst = std::max(worst, Vector3::Distance(body->Position(), rig.puppet->TargetPosition(i)));
        }
        return worst;
    }
};

}  // namespace engine::testing
