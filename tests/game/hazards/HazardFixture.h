#pragma once

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/Scene.h"
#include "game/hazards/FruitBomb.h"
#include "game/hazards/IDamagable.h"
#include "tests/game/player/MoverFixture.h"

namespace hazards::testing {

/// A character stand-in that records the hazard hits it is told about.
class DamageRecorder : public engine::Component, public IDamagable {
public:
    struct Hit {
        engine::Vector3 source;
        float force = 0;
    };
    std::vector<Hit> hits;

    void OnActiveObstacleCollision(engine::Vector3 source, float force) override {
        hits.push_back({source, force});
    }
};

/// Physics and the game's types, with bomb prefabs on disk and helpers for bodies that take hits.
class HazardFixture : public Rework::testing::MoverFixture {
protected:
    HazardFixture() {
        std::filesystem::create_directories(dir.File("prefabs"));
        WriteBombPrefab("prefabs/apple.prefab.json", "Apple", 1);
        WriteBombPrefab("prefabs/melon.prefab.json", "Melon", 5);
    }

    /// A 0.25 m bomb of `mass` kg; `lifeTime` seconds.
    void WriteBombPrefab(const std::string& path, const std::string& name, float mass, float lifeTime = 30) {
        std::ofstream(dir.File(path)) << R"({"object": {"name": ")" << name << R"(", "components": [
  {"type": "engine.SphereCollider", "fields": {"_radius": 0.25}},
  {"type": "engine.Rigidbody", "fields": {"_mass": )"
                                      << mass << R"(}},
  {"type": "FruitBomb", "fields": {"_lifeTime": )"
                                      << lifeTime << R"(}}]}})";
    }

    /// A 1 m dynamic box that records hits (with `damagable`) or a plain one.
    engine::GameObject& CreateCharacter(const std::string& name, engine::Vector3 position,
                                        bool damagable = true) {
        engine::GameObject& object = CreateBox(name, position);
        if (damagable) {
            object.AddComponent<DamageRecorder>();
        }
        return object;
    }

    static DamageRecorder& Hits(engine::GameObject& object) { return *object.GetComponent<DamageRecorder>(); }

    std::vector<FruitBomb*> Bombs() { return GetEngine().Scenes().FindAll<FruitBomb>(); }
};

}  // namespace hazards::testing
