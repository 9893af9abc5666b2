/*
 * Adds one to the contact count when a collision begins with an object that itself carries an
 * Enemy component.
 */
#include "game/legacy/characters/CharacterCollision.h"

#include "engine/core/GameObject.h"
#include "engine/physics/Collision.h"
#include "game/legacy/characters/Enemy.h"

void CharacterCollision::OnCollisionEnter(const engine::Collision& collision) {
    if (collision.gameObject != nullptr) {
        if (collision.gameObject->GetComponent<Enemy>() != nullptr) {
            ++_enemyContacts;
        }
    }
}
