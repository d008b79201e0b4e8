#pragma once
// Every name the game's folders share: the tags scene objects carry, the names and build indices
// of the scenes and the names of the objects that code finds by name. Scenes set them and behaviours test
// them only through these constants, so no other file spells one. (Settings keys have their own header,
// menu/StoredSettings.h.)

#include <string_view>

namespace tags {

inline constexpr const char* Untagged = "Untagged";
inline constexpr const char* Player = "Player";  // the player's craft
inline constexpr const char* Enemy = "Enemy";    // enemy planes
inline constexpr const char* Shot = "Shot";      // missiles, the player's and the enemies'
inline constexpr const char* MainCamera = "MainCamera";
inline constexpr const char* GameManager = "GameManager";        // the combat director's object
inline constexpr const char* SubManager = "SubManager";          // the objective placer's object
inline constexpr const char* Music = "Music";                    // the music player
inline constexpr const char* darkSide = "darkSide";              // the night side's trigger volume
inline constexpr const char* PlanetGeometry = "PlanetGeometry";  // the planet's surface collider
inline constexpr const char* target = "target";                  // race targets
inline constexpr const char* ActionZone = "ActionZone";          // the quiz's trigger volumes
inline constexpr const char* MainWing = "MainWing";              // wing variants in the garage
inline constexpr const char* TailWing = "TailWing";

}  // namespace tags

namespace scene_names {

inline constexpr const char* Home = "Home";                // the main menu, build index 0 in both builds
inline constexpr const char* MainAndroid = "MainAndroid";  // touch combat
inline constexpr const char* Race_Game_Android = "Race_Game_Android";  // touch race
inline constexpr const char* Main = "Main";                            // desktop combat
inline constexpr const char* Race_Game = "Race_Game";                  // desktop race
inline constexpr const char* SplitScreen = "SplitScreen";
inline constexpr const char* Garage = "Garage";
inline constexpr const char* Prototype = "Prototype";

}  // namespace scene_names

// The build index of each scene, the same in both builds: the menu loads by index, and the
// builds register their scenes at these.
namespace scene_indices {

inline constexpr int Home = 0;
inline constexpr int Combat = 1;  // "MainAndroid" or "Main"
inline constexpr int Race = 2;    // "Race_Game_Android" or "Race_Game"
inline constexpr int SplitScreen = 3;
inline constexpr int Garage = 4;
inline constexpr int Prototype = 5;

}  // namespace scene_indices

namespace object_names {

// The objects that carry the tags of the same names.
inline constexpr const char* Player = tags::Player;
inline constexpr const char* Music = tags::Music;
inline constexpr const char* GameManager = tags::GameManager;
inline constexpr const char* SubManager = tags::SubManager;
inline constexpr const char* darkSide = tags::darkSide;
inline constexpr const char* PlanetGeometry = tags::PlanetGeometry;
// The capture zone (zones carry no tag).
inline constexpr const char* Zone = "Zone";
// The combat scene's watch for planes on a collision course, which the pilot reads as the
// screen shows it, and the figures of the game for its result card.
inline constexpr const char* CollisionWarning = "CollisionWarning";
inline constexpr const char* CombatRecord = "CombatRecord";

}  // namespace object_names

// The touch play scenes, where behaviours that serve both builds choose their touch member.
inline bool isTouchScene(std::string_view sceneName) {
  return sceneName == scene_names::MainAndroid || sceneName == scene_names::Race_Game_Android;
}
