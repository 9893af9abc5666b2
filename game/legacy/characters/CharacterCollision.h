#pragma once

#include "engine/assets/Reflection.h"
#include "engine/core/Component.h"

/// Watches its body's collisions for first-generation opponents. It only recognises them and
/// counts the contacts; nothing is done to the opponent.
class CharacterCollision : public engine::Component {
public:
    void OnCollisionEnter(const engine::Collision& collision) override;
    /// Contacts with an Enemy so far.
    int EnemyContacts() const { return _enemyContacts; }

    static void Reflect(engine::TypeBuilder<CharacterCollision>&) {}

private:
    int _enemyContacts = 0;
};
