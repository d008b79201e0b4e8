// How the combat scene plays over many seeded games with the pilot at the controls: who shoots the
// planes down, and how many games end in a ram. Prints the figures.

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>

#include "TestWorld.h"
#include "app/core/Session.h"
#include "combat/EnemySpawner.h"
#include "names/GameNames.h"

namespace {

// What brought each plane down, by the name of the shot that touched it.
struct Tally {
  std::map<std::string, int> killedBy;
  int rams = 0;
  int games = 0;

  int kills() const {
    int all = 0;
    for (auto& [shot, count] : killedBy) all += count;
    return all;
  }
  int by(const std::string& shot) const {
    auto found = killedBy.find(shot);
    return found == killedBy.end() ? 0 : found->second;
  }
  // The player's missiles and mini-gun bullets; the rest are the planes' own missiles.
  int playerKills() const { return by("Missile") + by("MiniGunCollider"); }
};

// Rides on every plane ahead of its own behaviours, so it sees the shot before the plane goes.
class KillWitness : public Behaviour {
 public:
  Tally* tally = nullptr;
  void onTriggerEnter(Collider& other) override {
    if (other.object().compareTag(tags::Shot) && !object().destroyed())
      ++tally->killedBy[other.object().name()];
  }
};

// One game to its end (or five minutes), the pilot flying.
void playCombat(BuildKind build, std::uint64_t seed, Tally& tally) {
  TempDir dir;
  Options options;
  options.headless = true;
  options.build = build;
  options.scene = build == BuildKind::Touch ? "MainAndroid" : "Main";
  options.autopilot = true;
  options.seed = seed;
  options.settingsPath = dir.path("settings.toml");
  Session session(options);
  World& world = session.world();
  for (SceneObject* object : world.objects())
    if (Ref<EnemySpawnerAndroid> spawner = object->getComponent<EnemySpawnerAndroid>()) {
      Template plane = spawner->enemy;
      spawner->enemy = Template{plane.name, [plane, &tally](SceneObject& root) {
                                  root.addComponent<KillWitness>().tally = &tally;
                                  plane.build(root);
                                }};
    }
  world.log().sink = [&](const std::string& line) { tally.rams += line == "Game Over"; };
  for (int frame = 0; frame < 5 * 60 * 60 && (frame < 60 || world.clock().timeScale != 0.0f); ++frame)
    session.frame(1.0f / 60.0f);
  ++tally.games;
}

// Over ten seeded games in each build most planes fall to the player. (The pilot breaks away from
// planes the screen shows on a collision course, so rams are rare here; a craft that lets a plane
// reach it is rammed in the play scenes' own test.)
TEST(CombatBalance, MostKillsAreThePlayers) {
  for (BuildKind build : {BuildKind::Touch, BuildKind::Desktop}) {
    SCOPED_TRACE(buildName(build));
    Tally tally;
    for (std::uint64_t seed = 1; seed <= 10; ++seed) playCombat(build, seed, tally);
    const double share = tally.kills() ? static_cast<double>(tally.playerKills()) / tally.kills() : 0.0;
    std::printf(
        "%s: %d planes down in %d games, %.0f%% by the player (missiles %d, mini-gun %d, "
        "planes' missiles %d), %d games ended by a ram\n",
        buildName(build), tally.kills(), tally.games, share * 100.0, tally.by("Missile"),
        tally.by("MiniGunCollider"), tally.by("EnemyMissile"), tally.rams);
    EXPECT_GE(share, 0.6);
  }
}

}  // namespace
