// The touch play screen's stick and buttons as a thumb meets them: the floating stick comes to
// where the thumb lands on its area and steers from there, the fixed one stays put, and a held
// control shows as held.

#include <gtest/gtest.h>

#include "TestWorld.h"
#include "app/core/Session.h"
#include "flight/Joystick.h"
#include "names/OptionKeys.h"

namespace {

constexpr float kDt = 1.0f / 60.0f;

struct TouchCombat {
  TempDir dir;
  std::unique_ptr<Session> session;
  explicit TouchCombat(bool floating) {
    {
      SettingsStore stored(dir.path("settings.toml"), [](const std::string&) {});
      option_keys::floatingStick.write(stored, floating ? 1 : 0);
      stored.save();
    }
    Options options;
    options.build = BuildKind::Touch;
    options.scene = "MainAndroid";
    options.headless = true;
    options.settingsPath = dir.path("settings.toml");
    session = std::make_unique<Session>(options);
    frames(30);
  }
  World& world() { return session->world(); }
  void frames(int n) {
    for (int i = 0; i < n; ++i) session->frame(kDt);
  }
  Rect rectOf(const char* name) { return world().find(name)->getComponent<RectTransform>()->canvasRect(); }
  Joystick& stick() { return *world().find("androidJoystick")->getComponent<Joystick>(); }
};

TEST(TouchControls, TheFloatingStickComesToTheThumbAndSteersFromThere) {
  TouchCombat game(true);
  const Rect home = game.rectOf("androidJoystick");
  const Rect area = game.rectOf("stickArea");
  // Well away from the stick, towards the middle of the screen.
  const glm::vec2 thumb{area.x + area.width * 0.7f, area.y + area.height * 0.6f};
  ASSERT_FALSE(home.contains(thumb));
  game.world().ui().pointerDown(3, thumb);
  game.frames(1);
  const Rect carried = game.rectOf("androidJoystick");
  EXPECT_NEAR(carried.centre().x, thumb.x, 0.5f);
  EXPECT_NEAR(carried.centre().y, thumb.y, 0.5f);
  EXPECT_FLOAT_EQ(game.stick().Horizontal(), 0.0f) << "landing is no deflection";
  game.world().ui().pointerMove(3, thumb + glm::vec2(60.0f, 0.0f));
  game.frames(1);
  EXPECT_GT(game.stick().Horizontal(), 0.5f) << "steers right from where it landed";
  EXPECT_NEAR(game.rectOf("androidJoystick").centre().x, thumb.x, 0.5f) << "stays while the thumb moves";
  game.world().ui().pointerUp(3, thumb + glm::vec2(60.0f, 0.0f));
  game.frames(1);
  EXPECT_FLOAT_EQ(game.stick().Horizontal(), 0.0f);
  EXPECT_NEAR(game.rectOf("androidJoystick").x, home.x, 0.01f) << "back in its place";

  // The area's upper inner corner is far from the screen's edges: the stick may reach past its
  // area, and the landing still steers nowhere.
  const glm::vec2 inner{area.x + area.width - 5.0f, area.y + area.height - 5.0f};
  game.world().ui().pointerDown(6, inner);
  game.frames(1);
  EXPECT_NEAR(game.rectOf("androidJoystick").centre().x, inner.x, 0.5f);
  EXPECT_NEAR(game.rectOf("androidJoystick").centre().y, inner.y, 0.5f);
  EXPECT_FLOAT_EQ(game.stick().Horizontal(), 0.0f) << "a landing on the area's edge is no turn";
  EXPECT_FLOAT_EQ(game.stick().Vertical(), 0.0f);
  game.world().ui().pointerUp(6, inner);
  game.frames(1);

  // A thumb at the area's corner: the whole stick stays on the screen.
  game.world().ui().pointerDown(4, {area.x + 5.0f, area.y + 5.0f});
  game.frames(1);
  const Rect corner = game.rectOf("androidJoystick");
  EXPECT_GE(corner.x, area.x - 0.01f);
  EXPECT_GE(corner.y, area.y - 0.01f);
  EXPECT_LT(game.stick().Horizontal(), -0.5f) << "pushed left from the stick's centre";
  game.world().ui().pointerUp(4, {area.x + 5.0f, area.y + 5.0f});
  game.frames(1);
  EXPECT_EQ(game.world().missingReferences(), 0u);
}

TEST(TouchControls, TheFixedStickStaysAndOnlyAPressOnItSteers) {
  TouchCombat game(false);
  const Rect home = game.rectOf("androidJoystick");
  const Rect area = game.rectOf("stickArea");
  const glm::vec2 thumb{area.x + area.width * 0.7f, area.y + area.height * 0.6f};
  game.world().ui().pointerDown(3, thumb);
  game.frames(1);
  EXPECT_NEAR(game.rectOf("androidJoystick").x, home.x, 0.01f);
  EXPECT_FLOAT_EQ(game.stick().Horizontal(), 0.0f);
  game.world().ui().pointerUp(3, thumb);
  game.world().ui().pointerDown(5, home.centre() + glm::vec2(80.0f, 0.0f));
  game.frames(1);
  EXPECT_GT(game.stick().Horizontal(), 0.5f);
}

TEST(TouchControls, AHeldControlShowsAsHeldUntilLetGo) {
  TouchCombat game(true);
  const Rect fire = game.rectOf("fireButton");
  auto handlers = game.world().find("fireButton")->getComponent<PointerHandlers>();
  game.world().ui().pointerDown(7, fire.centre());
  game.frames(1);
  EXPECT_EQ(handlers->held(), 1);
  // Slid off the button, the finger still holds it (the gun keeps firing).
  game.world().ui().pointerMove(7, fire.centre() + glm::vec2(fire.width, 0.0f));
  game.frames(1);
  EXPECT_EQ(handlers->held(), 1);
  game.world().ui().pointerUp(7, fire.centre());
  game.frames(1);
  EXPECT_EQ(handlers->held(), 0);
}

}  // namespace
