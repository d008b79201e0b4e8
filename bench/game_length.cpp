// How long a combat game lasts for different kinds of player: each kind plays headless over
// several seeds in each build, and the table gives the median length, how the games ended, and
// the planes alive at set times.
//
//   bench_game_length [--seeds N] [--build touch|desktop] [--kind NAME] [--minutes M] [--games]
//
// The kinds play through the inputs a person uses (the touch stick's axes and the on-screen
// buttons, or the keys), never through game state:
//   none      no input at all
//   steady    a middle speed, a weave, a missile ahead every half second or so
//   boost     as steady, but boosting whenever the tank allows
//   circler   a clumsy player circling one way for long spells, firing now and then
//   aimer     turns toward the nearest plane ahead and fires when it is near the nose
//   autopilot the game's own --autopilot
// Each seed draws its own speeds, weave and fire rhythm for the kind, so no kind is one script.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "app/core/Session.h"
#include "combat/CollisionWarning.h"
#include "combat/PlayerManager.h"
#include "combat/ShootingController.h"
#include "engine/PortableMath.h"
#include "flight/PlayerControllerAndroid.h"
#include "menu/PauseManager.h"
#include "names/Actions.h"
#include "names/GameNames.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;
constexpr double kSampleTimes[] = {30, 60, 90, 120, 180, 240, 300, 420, 600};

struct Habit {
  float push = 1.0f;         // touch throttle (0.5 to 1.5 is the stick's upper range)
  float duty = 0.5f;         // desktop: share of the time W is held
  float weave = 0.5f;        // steering amplitude
  float weavePeriod = 4.0f;  // seconds
  float firePeriod = 0.5f;   // seconds between presses
  float reaction = 0.2f;     // seconds between looks (aimer)
  float aimCone = 8.0f;      // degrees off the nose the aimer fires within
  int circleSide = 1;
};

Habit habitFor(const std::string& kind, std::uint64_t seed) {
  std::mt19937 draw(static_cast<std::uint32_t>(seed * 7919u + std::hash<std::string>{}(kind)));
  auto in = [&](float a, float b) { return std::uniform_real_distribution<float>(a, b)(draw); };
  Habit h;
  h.push = in(0.8f, 1.2f);
  h.duty = in(0.35f, 0.7f);
  h.weave = in(0.3f, 0.9f);
  h.weavePeriod = in(2.5f, 6.0f);
  h.firePeriod = in(0.4f, 0.7f);
  h.reaction = in(0.15f, 0.35f);
  h.aimCone = in(5.0f, 12.0f);
  h.circleSide = in(0.0f, 1.0f) < 0.5f ? -1 : 1;
  if (kind == "circler") {
    h.weave = in(0.6f, 1.0f);
    h.firePeriod = in(1.0f, 2.5f);
    h.push = in(0.7f, 1.3f);
  }
  return h;
}

// The inputs a person has, for either build.
class Hands {
 public:
  explicit Hands(World& world) : world_(world) {}
  bool touch() const { return static_cast<bool>(world_.ui().findBound(UiAction::Steer)); }

  // Touch: a finger on the stick, sideways by `turn` (the stick adds its half-unit offset, so a
  // touch turn runs from 0.5 to 1.5) and up for the throttle; desktop: the axis and W.
  void steer(float turn) {
    turn_ = std::clamp(turn, -1.0f, 1.0f);
    if (!touch()) world_.input().setAnalogAxis("Horizontal", turn_);
  }
  // Touch: the stick pushed up to give `push` (0.5 to 1.5); desktop: W held or not.
  void throttle(float push, bool held) {
    push_ = push;
    if (!touch()) world_.input().setKey(Key::W, held);
  }
  // Moves the finger on the touch stick to this frame's turn and throttle.
  void holdStick() {
    Ref<SceneObject> stick = world_.ui().findBound(UiAction::Steer);
    if (!stick) return;
    const Rect area = stick->getComponent<RectTransform>()->canvasRect();
    const float z = std::clamp(push_ - 0.5f, 0.0f, 1.0f);
    const glm::vec2 point{area.x + (turn_ + 1.0f) * 0.5f * area.width,
                          area.y + (z + 1.0f) * 0.5f * area.height};
    if (stickHeld_)
      world_.ui().pointerMove(kStickFinger, point);
    else
      world_.ui().pointerDown(kStickFinger, point);
    stickHeld_ = true;
  }
  void fire() {
    if (touch()) {
      if (Ref<SceneObject> button = world_.ui().findBound(UiAction::Fire)) {
        firePoint_ = button->getComponent<RectTransform>()->canvasRect().centre();
        world_.ui().pointerDown(kFinger, firePoint_);
        fireDown_ = true;
      }
    } else {
      world_.input().setKey(Key::Space, true);
      fireDown_ = true;
    }
  }
  void boost(bool on) {
    Ref<SceneObject> craft = world_.findWithTag(tags::Player);
    if (!craft) return;
    if (Ref<PlayerControllerAndroid> flight = craft->getComponent<PlayerControllerAndroid>()) {
      Ref<SceneObject> button = world_.ui().findBound(UiAction::Boost);
      if (button && flight->boosting != on && world_.clock().unscaledTime() > nextClick_) {
        world_.ui().click(*button);
        nextClick_ = world_.clock().unscaledTime() + 0.3;
      }
    } else {
      world_.input().setKey(Key::LeftShift, on);
    }
  }
  // Lets go of a press made last frame.
  void release() {
    if (!fireDown_) return;
    if (touch())
      world_.ui().pointerUp(kFinger, firePoint_);
    else
      world_.input().setKey(Key::Space, false);
    fireDown_ = false;
  }

 private:
  static constexpr int kFinger = 3;
  static constexpr int kStickFinger = 4;
  World& world_;
  float turn_ = 0.0f;
  float push_ = 1.0f;
  bool stickHeld_ = false;
  bool fireDown_ = false;
  glm::vec2 firePoint_{0.0f};
  double nextClick_ = 0.0;
};

float bearing(const Transform& craft, glm::vec3 point) {
  glm::vec3 to = point - craft.position();
  return glm::degrees(portable::atan2(glm::dot(to, craft.right()), glm::dot(to, craft.forward())));
}

class Player {
 public:
  Player(std::string kind, Habit habit, World& world) : kind_(std::move(kind)), h_(habit), hands_(world) {}

  void beforeFrame(World& world) {
    hands_.release();
    Ref<SceneObject> craft = world.findWithTag(tags::Player);
    if (kind_ == "none" || kind_ == "autopilot" || !craft || world.clock().timeScale == 0.0f) return;
    const double t = world.clock().timeSinceSceneLoad();
    const float weave =
        h_.weave * static_cast<float>(portable::sin(t * 2.0 * portable::kPi / h_.weavePeriod));
    // Desktop throttle: W held for `duty` of each two-second spell.
    const bool held = std::fmod(t, 2.0) < 2.0 * h_.duty;
    bool fire = t >= nextFire_;

    if (kind_ == "steady" || kind_ == "boost") {
      hands_.steer(weave);
      hands_.throttle(h_.push, held);
      if (kind_ == "boost") {
        Ref<CraftFlight> flight = craft->getComponent<CraftFlight>();
        // Boost on from a third of a tank down to empty.
        if (flight) boosting_ = boosting_ ? flight->boostFuel > 1.0f : flight->boostFuel > 35.0f;
        hands_.boost(boosting_);
      }
    } else if (kind_ == "circler") {
      // Long spells of one turn, now and then the other way for a moment.
      const bool swap = std::fmod(t, 17.0) > 14.0;
      hands_.steer(static_cast<float>(swap ? -h_.circleSide : h_.circleSide) * h_.weave);
      hands_.throttle(h_.push, held);
    } else if (kind_ == "aimer") {
      if (t >= nextLook_) {
        nextLook_ = t + h_.reaction;
        look(world, craft->transform(), weave);
      }
      hands_.steer(turn_);
      hands_.throttle(h_.push, held);
      fire = fire && aimed_;
    }
    if (fire) {
      hands_.fire();
      nextFire_ = t + (kind_ == "aimer" ? 0.4 : h_.firePeriod);
    }
    if (hands_.touch()) hands_.holdStick();
  }

 private:
  // A plane on a collision course now (its mark pulses) first: hard away from it, and no shot. Otherwise the
  // nearest plane within 100 degrees of the nose: turn to it, fire when it is near the nose.
  void look(World& world, const Transform& craft, float weave) {
    if (Ref<SceneObject> watch = world.find(object_names::CollisionWarning))
      for (const Ref<SceneObject>& threat : watch->getComponent<CollisionWarning>()->onCourse())
        if (threat && !threat->destroyed()) {
          turn_ = bearing(craft, threat->transform().position()) > 0.0f ? -1.0f : 1.0f;
          aimed_ = false;
          return;
        }
    float best = std::numeric_limits<float>::max();
    float off = 0.0f;
    for (const Ref<SceneObject>& enemy : world.findAllWithTag(tags::Enemy)) {
      if (enemy->destroyed()) continue;
      const glm::vec3 at = enemy->transform().position();
      const float b = bearing(craft, at);
      const float d = glm::distance(at, craft.position());
      if (std::fabs(b) < 100.0f && d < 70.0f && d < best) {
        best = d;
        off = b;
      }
    }
    if (best == std::numeric_limits<float>::max()) {
      turn_ = weave;
      aimed_ = false;
      return;
    }
    turn_ = std::clamp(off / 30.0f, -1.0f, 1.0f);
    aimed_ = std::fabs(off) < h_.aimCone && best < 45.0f;
  }

  std::string kind_;
  Habit h_;
  Hands hands_;
  double nextFire_ = 0.0;
  double nextLook_ = 0.0;
  float turn_ = 0.0f;
  bool aimed_ = false;
  bool boosting_ = false;
};

struct Game {
  double seconds = 0.0;
  bool ended = false;
  bool rammed = false;
  std::vector<int> alive;  // at each sample time, -1 once the game has ended
};

// Headless with no settings file: each game starts from the defaults, kept in memory.
Game play(BuildKind build, const std::string& kind, std::uint64_t seed, double maxSeconds) {
  Options options;
  options.headless = true;
  options.build = build;
  options.scene = build == BuildKind::Touch ? "MainAndroid" : "Main";
  options.autopilot = kind == "autopilot";
  options.seed = seed;
  Session session(options);
  World& world = session.world();
  Game game;
  world.log().sink = [&](const std::string& line) { game.rammed = game.rammed || line == "Game Over"; };
  Player player(kind, habitFor(kind, seed), world);
  std::size_t sample = 0;
  const auto frames = static_cast<long>(maxSeconds / kFrame);
  for (long frame = 0; frame < frames; ++frame) {
    player.beforeFrame(world);
    session.frame(kFrame);
    const double t = world.clock().timeSinceSceneLoad();
    while (sample < std::size(kSampleTimes) && t >= kSampleTimes[sample]) {
      game.alive.push_back(static_cast<int>(world.findAllWithTag(tags::Enemy).size()));
      ++sample;
    }
    if (world.clock().timeScale == 0.0f && frame > 60) {
      game.ended = true;
      break;
    }
  }
  game.seconds = world.clock().timeSinceSceneLoad();
  while (game.alive.size() < std::size(kSampleTimes)) game.alive.push_back(-1);
  return game;
}

double median(std::vector<double> values) {
  if (values.empty()) return 0.0;
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 ? values[n / 2] : 0.5 * (values[n / 2 - 1] + values[n / 2]);
}

std::string clock(double seconds) {
  char text[32];
  std::snprintf(text, sizeof text, "%d:%02d", static_cast<int>(seconds) / 60, static_cast<int>(seconds) % 60);
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  int seeds = 10;
  double minutes = 15.0;
  bool listGames = false;
  std::vector<BuildKind> builds = {BuildKind::Touch, BuildKind::Desktop};
  std::vector<std::string> kinds = {"none", "steady", "boost", "circler", "aimer", "autopilot"};
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    auto value = [&]() -> std::string {
      if (i + 1 >= argc) {
        std::fprintf(stderr, "bench_game_length: %s needs a value\n", arg.c_str());
        std::exit(2);
      }
      return argv[++i];
    };
    if (arg == "--seeds")
      seeds = std::atoi(value().c_str());
    else if (arg == "--minutes")
      minutes = std::atof(value().c_str());
    else if (arg == "--build")
      builds = {value() == "desktop" ? BuildKind::Desktop : BuildKind::Touch};
    else if (arg == "--kind")
      kinds = {value()};
    else if (arg == "--games")
      listGames = true;
    else {
      std::fprintf(stderr,
                   "usage: bench_game_length [--seeds N] [--build touch|desktop] [--kind NAME] "
                   "[--minutes M] [--games]\n");
      return 2;
    }
  }

  for (BuildKind build : builds) {
    std::printf("\n%s build, %d seeds, games cut at %.0f min\n", buildName(build), seeds, minutes);
    std::printf("%-10s %7s %7s %7s %5s %4s  | planes alive at (median of the games still on)\n", "kind",
                "median", "min", "max", "rams", "cut");
    std::printf("%-10s %7s %7s %7s %5s %4s  |", "", "", "", "", "", "");
    for (double t : kSampleTimes) std::printf(" %5s", clock(t).c_str());
    std::printf("\n");
    for (const std::string& kind : kinds) {
      std::vector<double> lengths;
      std::vector<std::vector<double>> alive(std::size(kSampleTimes));
      int rams = 0, cut = 0;
      for (int seed = 1; seed <= seeds; ++seed) {
        Game game = play(build, kind, static_cast<std::uint64_t>(seed), minutes * 60.0);
        lengths.push_back(game.seconds);
        rams += game.ended && game.rammed;
        cut += !game.ended;
        for (std::size_t s = 0; s < game.alive.size(); ++s)
          if (game.alive[s] >= 0) alive[s].push_back(game.alive[s]);
        if (listGames)
          std::printf("  %s seed %d: %s%s\n", kind.c_str(), seed, clock(game.seconds).c_str(),
                      !game.ended   ? " (cut)"
                      : game.rammed ? " rammed"
                                    : " shot down");
      }
      std::printf("%-10s %7s %7s %7s %5d %4d  |", kind.c_str(), clock(median(lengths)).c_str(),
                  clock(*std::min_element(lengths.begin(), lengths.end())).c_str(),
                  clock(*std::max_element(lengths.begin(), lengths.end())).c_str(), rams, cut);
      for (auto& values : alive)
        if (values.empty())
          std::printf(" %5s", "-");
        else
          std::printf(" %5.0f", median(values));
      std::printf("\n");
      std::fflush(stdout);
    }
  }
  return 0;
}
