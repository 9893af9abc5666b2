/*
 * Fills a type registry with the names content files use, each tied to a C++ component or asset
 * class. Control runs once down a fixed list in RegisterGameTypes, which ends by passing the same
 * registry to RegisterLegacyTypes; neither function keeps state of its own. Two classes also add
 * their enums through a static function just before the class itself goes in. The long include
 * list is part of the mechanism, since each Register call is a template instantiated with the real
 * class.
 */
#include "game/GameTypes.h"

#include "engine/assets/TypeRegistry.h"
#include "game/analytics/AnalyticsSdkSetup.h"
#include "game/analytics/AnalyticsSetup.h"
#include "game/analytics/SocialSdkSetup.h"
#include "game/analytics/mallow/MallowBehaviour.h"
#include "game/analytics/mallow/Settings.h"
#include "game/body/CharacterAnimationEvents.h"
#include "game/body/CharacterAnimator.h"
#include "game/body/CharacterEffects.h"
#include "game/body/CharacterPhysics.h"
#include "game/body/CharacterPuppet.h"
#include "game/body/CharacterRagdoll.h"
#include "game/body/PuppetCorrector.h"
#include "game/frame/LevelLoader.h"
#include "game/frame/LevelShow.h"
#include "game/frame/LevelsContainer.h"
#include "game/frame/LoadingScreen.h"
#include "game/frame/PreRaceCamera.h"
#include "game/frame/RaceCountdown.h"
#include "game/frame/StartGame.h"
#include "game/hazards/AddForceObject.h"
#include "game/hazards/Cannon.h"
#include "game/hazards/CannonActivator.h"
#include "game/hazards/Conveyor.h"
#include "game/hazards/DemoKnockdownRunner.h"
#include "game/hazards/FruitBomb.h"
#include "game/hazards/FruitPrefabs.h"
#include "game/hazards/HintAnimationActivator.h"
#include "game/hazards/HintAnimationDeactivator.h"
#include "game/hazards/ObjectDestroyer.h"
#include "game/hazards/ObstacleDamager.h"
#include "game/hazards/PunchableCharacter.h"
#include "game/hazards/PushableCharacter.h"
#include "game/legacy/characters/AvatarAnimationsEventListener.h"
#include "game/legacy/characters/Character.h"
#include "game/legacy/characters/CharacterCollision.h"
#include "game/legacy/characters/DiscardingCharacter.h"
#include "game/legacy/characters/Enemy.h"
#include "game/legacy/characters/EnemyBack.h"
#include "game/legacy/characters/Player.h"
#include "game/legacy/characters/RagdollBody.h"
#include "game/legacy/runner/PlayerMove.h"
#include "game/legacy/runner/StickInput.h"
#include "game/legacy/runner/StickInputToPlayerMove.h"
#include "game/legacy/thirdperson/MovingPlatform.h"
#include "game/legacy/thirdperson/MyCharAnimIK.h"
#include "game/legacy/thirdperson/MyCharAnimThirdPerson.h"
#include "game/legacy/thirdperson/MyCharacterThirdPerson.h"
#include "game/legacy/thirdperson/ThirdPersonDemoDriver.h"
#include "game/menu/GameSettings.h"
#include "game/menu/PauseMenu.h"
#include "game/menu/SettingsPanel.h"
#include "game/opponents/DemoCrowdStart.h"
#include "game/opponents/EnemySetup.h"
#include "game/opponents/GearBoostFromDistanceToPlayer.h"
#include "game/opponents/GearChangingZone.h"
#include "game/opponents/NavMeshAgentGearBox.h"
#include "game/opponents/NavMeshAgentMover.h"
#include "game/player/BodyJumper.h"
#include "game/player/DemoPlayerInput.h"
#include "game/player/DoubleTap.h"
#include "game/player/DynamicJoystick.h"
#include "game/player/FixedJoystick.h"
#include "game/player/FloatingJoystick.h"
#include "game/player/GroundChecker.h"
#include "game/player/JoystickMover.h"
#include "game/player/PlayerFeel.h"
#include "game/player/PlayerHighlight.h"
#include "game/player/PlayerSetup.h"
#include "game/player/PointerInput.h"
#include "game/player/RemappedJoystick.h"
#include "game/player/VariableJoystick.h"
#include "game/player/ViscousMovement.h"
#include "game/race/DeterminantPlace.h"
#include "game/race/FallTrigger.h"
#include "game/race/FinishBox.h"
#include "game/race/FinishEffects.h"
#include "game/race/FinishTrigger.h"
#include "game/race/RaceHud.h"
#include "game/race/RunnerPlace.h"
#include "game/race/WinLoseSetup.h"
#include "game/race/WinnableCharacter.h"
#include "game/shop/BuyButton.h"
#include "game/shop/CharacterIcon.h"
#include "game/shop/CharacterSpritesSwitcher.h"
#include "game/shop/CharactersScrollView.h"
#include "game/shop/Coins.h"
#include "game/shop/EndScreenFillCoins.h"
#include "game/shop/FinishScreenShow.h"
#include "game/shop/SelectButton.h"
#include "game/shop/ShopSetup.h"
#include "game/shop/SkinChanger.h"
#include "game/shop/StoreOpener.h"
#include "game/shop/StoreSkinChanger.h"
#include "game/sound/GameSounds.h"

// The registry is the caller's, and the function returns nothing, so no result tells the caller
// how a registration went. Run it before loading content that refers to these names. A new
// component or asset needs its header included above and a line here, since nothing in this list
// is discovered automatically.
void RegisterGameTypes(engine::TypeRegistry& types) {
    // The class and the string are independent: the compiler checks the first but not the second.
    // Renaming the C++ class while leaving "LevelsContainer" in quotes keeps existing content
    // valid; changing the string means changing the content files that use it.
    types.Register<LevelsContainer>("LevelsContainer");
    types.Register<LevelLoader>("LevelLoader");
    types.Register<StartGame>("StartGame");
    types.Register<RaceCountdown>("RaceCountdown");
    types.Register<PreRaceCamera>("PreRaceCamera");
    types.Register<LoadingScreen>("LoadingScreen");
    // No included header is named after BootSplash, so its declaration arrives through one of the
    // others. Check for such passengers before dropping an include that looks unneeded.
    types.Register<BootSplash>("BootSplash");
    types.Register<LevelShow>("LevelShow");
    // A namespace becomes part of the name, with a dot for each "::", so Rework::LevelMusic is
    // "Rework.LevelMusic". Classes in the global namespace, such as LevelShow above, go in bare.
    types.Register<Rework::LevelMusic>("Rework.LevelMusic");
    types.Register<Rework::UiSounds>("Rework.UiSounds");
    types.Register<Rework::StoredSettings>("Rework.StoredSettings");
    types.Register<Rework::PauseMenu>("Rework.PauseMenu");
    types.Register<Rework::SettingsPanel>("Rework.SettingsPanel");
    // Enums take a separate route from the Register calls: the class that owns them adds them
    // itself. They go in ahead of Joystick and the joystick variants below, so the enum names are
    // already present when those classes are registered.
    Joystick::RegisterEnums(types);
    types.Register<Joystick>("Joystick");
    types.Register<FixedJoystick>("FixedJoystick");
    types.Register<FloatingJoystick>("FloatingJoystick");
    types.Register<DynamicJoystick>("DynamicJoystick");
    types.Register<VariableJoystick>("VariableJoystick");
    types.Register<Rework::RemappedJoystick>("Rework.RemappedJoystick");
    types.Register<DoubleTap>("DoubleTap");
    types.Register<Rework::PointerInput>("Rework.PointerInput");
    // An asset rather than a component; the same Register call takes both. "Mallow.Settings" names
    // the type, while Settings::Get looks up the resource called "Settings", so changing one
    // string does not change the other.
    types.Register<Mallow::Settings>("Mallow.Settings");
    // Its Awake asks Settings::Get for an asset of the type registered just above. If that yields
    // null, the hub is not initialised and Start launches no ping routine, so pings depend on both
    // entries.
    types.Register<Mallow::MallowBehaviour>("Mallow.MallowBehaviour");
    types.Register<SocialSdkSetup>("SocialSdkSetup");
    // Registering only makes the name known. The SDK set-up itself happens in the component's
    // Awake, so the position in this list does not decide when the SDK comes up.
    types.Register<AnalyticsSdkSetup>("AnalyticsSdkSetup");
    // An empty subclass of engine::Component. It still needs an entry so that objects carrying the
    // marker can refer to it by name.
    types.Register<AnalyticsSetup>("AnalyticsSetup");
    types.Register<Rework::CharacterAnimationEvents>("Rework.CharacterAnimationEvents");
    types.Register<Rework::CharacterAnimator>("Rework.CharacterAnimator");
    types.Register<Rework::CharacterEffects>("Rework.CharacterEffects");
    types.Register<Rework::CharacterPhysics>("Rework.CharacterPhysics");
    types.Register<Rework::CharacterPuppet>("Rework.CharacterPuppet");
    types.Register<Rework::CharacterRagdoll>("Rework.CharacterRagdoll");
    types.Register<Rework::PuppetCorrector>("Rework.PuppetCorrector");
    types.Register<Rework::PunchableCharacter>("Rework.PunchableCharacter");
    types.Register<Rework::PushableCharacter>("Rework.PushableCharacter");
    // Demo types are registered unconditionally, like the rest: no preprocessor or run-time switch
    // guards them here.
    types.Register<Rework::DemoKnockdownRunner>("Rework.DemoKnockdownRunner");
    types.Register<Rework::JoystickMover>("Rework.JoystickMover");
    types.Register<Rework::GroundChecker>("Rework.GroundChecker");
    types.Register<Rework::BodyJumper>("Rework.BodyJumper");
    types.Register<Rework::ViscousMovement>("Rework.ViscousMovement");
    types.Register<Rework::DemoPlayerInput>("Rework.DemoPlayerInput");
    types.Register<Rework::PlayerSetup>("Rework.PlayerSetup");
    types.Register<Rework::PlayerHighlight>("Rework.PlayerHighlight");
    types.Register<Rework::PlayerFeel>("Rework.PlayerFeel");
    types.Register<Rework::NavMeshAgentMover>("Rework.NavMeshAgentMover");
    types.Register<Rework::EnemySetup>("Rework.EnemySetup");
    types.Register<Rework::NavMeshAgentGearBox>("Rework.NavMeshAgentGearBox");
    types.Register<Rework::GearChangingZone>("Rework.GearChangingZone");
    types.Register<Rework::GearBoostFromDistanceToPlayer>("Rework.GearBoostFromDistanceToPlayer");
    types.Register<Rework::DemoCrowdStart>("Rework.DemoCrowdStart");
    types.Register<SkinChanger>("SkinChanger");
    // Each call covers exactly one class, so the player and enemy variants need entries beside
    // SkinChanger's.
    types.Register<PlayerSkinChanger>("PlayerSkinChanger");
    types.Register<EnemySkinChanger>("EnemySkinChanger");
    types.Register<CharacterSpritesSwitcher>("CharacterSpritesSwitcher");
    types.Register<Coins>("Coins");
    types.Register<EndScreenFillCoins>("EndScreenFillCoins");
    types.Register<StoreSkinChanger>("StoreSkinChanger");
    types.Register<BuyButton>("BuyButton");
    types.Register<SelectButton>("SelectButton");
    types.Register<StoreOpener>("StoreOpener");
    // Nested namespaces give one dot per level: Rework::UI::CharacterIcon has two, as do the
    // Rework.Environment entries further down.
    types.Register<Rework::UI::CharacterIcon>("Rework.UI.CharacterIcon");
    types.Register<Rework::UI::CharactersScrollView>("Rework.UI.CharactersScrollView");
    types.Register<Rework::UI::ShopSetup>("Rework.UI.ShopSetup");
    types.Register<FinishScreenShow>("FinishScreenShow");
    types.Register<RunnerPlace>("RunnerPlace");
    // This class and the five after it, up to ControlsHint, have no include named after them; they
    // too rely on declarations in other headers.
    types.Register<PlayerMarker>("PlayerMarker");
    types.Register<ProgressStrip>("ProgressStrip");
    types.Register<FirstRunHint>("FirstRunHint");
    types.Register<OvertakePop>("OvertakePop");
    types.Register<DoubleTapHint>("DoubleTapHint");
    types.Register<ControlsHint>("ControlsHint");
    types.Register<DeterminantPlace>("DeterminantPlace");
    types.Register<Rework::WinnableCharacter>("Rework.WinnableCharacter");
    types.Register<FinishTrigger>("FinishTrigger");
    types.Register<Rework::FallTrigger>("Rework.FallTrigger");
    types.Register<Rework::FinishBox>("Rework.FinishBox");
    types.Register<FinishEffects>("FinishEffects");
    types.Register<Rework::WinLoseSetup>("Rework.WinLoseSetup");
    types.Register<Cannon>("Cannon");
    types.Register<CannonActivator>("CannonActivator");
    types.Register<FruitBomb>("FruitBomb");
    types.Register<FruitPrefabs>("FruitPrefabs");
    types.Register<ObstacleDamager>("ObstacleDamager");
    types.Register<AddForceObject>("AddForceObject");
    types.Register<BumperReach>("BumperReach");
    types.Register<Conveyor>("Conveyor");
    types.Register<ObjectDestroyer>("ObjectDestroyer");
    types.Register<Rework::Environment::HintAnimationActivator>("Rework.Environment.HintAnimationActivator");
    types.Register<Rework::Environment::HintAnimationDeactivator>(
        "Rework.Environment.HintAnimationDeactivator");
    // Already covers the older characters, so a caller of RegisterGameTypes that also called
    // RegisterLegacyTypes would register those names twice.
    RegisterLegacyTypes(types);
}

// The first generation of characters.
void RegisterLegacyTypes(engine::TypeRegistry& types) {
    // These bare names share one registry with the list above, so a new global class called Player
    // or Enemy would compete for the same string.
    types.Register<Character>("Character");
    types.Register<Player>("Player");
    types.Register<Enemy>("Enemy");
    types.Register<RagdollBody>("RagdollBody");
    types.Register<AvatarAnimationsEventListener>("AvatarAnimationsEventListener");
    types.Register<EnemyBack>("EnemyBack");
    types.Register<CharacterCollision>("CharacterCollision");
    types.Register<DiscardingCharacter>("DiscardingCharacter");
    types.Register<PlayerMove>("PlayerMove");
    types.Register<StickInput>("StickInput");
    types.Register<StickInputToPlayerMove>("StickInputToPlayerMove");
    // Same order as for Joystick: the class's enums first, then the class itself.
    MyCharacterThirdPerson::RegisterEnums(types);
    types.Register<MyCharacterThirdPerson>("MyCharacterThirdPerson");
    types.Register<MyCharAnimThirdPerson>("MyCharAnimThirdPerson");
    types.Register<MyCharAnimIK>("MyCharAnimIK");
    types.Register<MovingPlatform>("MovingPlatform");
    types.Register<ThirdPersonDemoDriver>("ThirdPersonDemoDriver");
}
