// The settings page's choices for every player, through the real menu and play scenes: each is
// stored and read back by a later game, and changes what the HUD shows (its colours, the health
// gauge's look when low). The painter's side of the text size is in tests/window/PainterTest.cpp.

#include <gtest/gtest.h>

#include <algorithm>

#include "TestWorld.h"
#include "app/core/Session.h"
#include "flight/Joystick.h"
#include "modes/SpawnTarget.h"
#include "names/OptionKeys.h"
#include "scenes/GaugeLook.h"
#include "scenes/Hud.h"

namespace {

constexpr float kDt = 1.0f / 60.0f;

struct MenuRun {
  TempDir dir;
  std::unique_ptr<Session> session;
  void open(const std::string& scene) {
    Options options;
    options.scene = scene;
    options.headless = true;
    options.settingsPath = dir.path("settings.toml");
    session = std::make_unique<Session>(options);
  }
  World& world() { return session->world(); }
  void play(float seconds) {
    for (int i = 0; i < static_cast<int>(seconds / kDt); ++i) session->frame(kDt);
  }
  void click(const std::string& name) {
    Ref<SceneObject> widget = world().find(name);
    ASSERT_TRUE(widget) << name;
    world().ui().click(*widget);
    play(2.0f);
  }
  std::string caption(const std::string& button) {
    return world().find(button)->getComponentInChildren<TextLabel>()->text;
  }
  Image& image(const std::string& name) { return *world().find(name)->getComponent<Image>(); }
};

}  // namespace

TEST(AccessOptions, EachChoiceIsStoredAndShownAndKeptForTheNextGame) {
  MenuRun run;
  run.open("Home");
  run.play(0.5f);
  run.click("settingsButton");
  run.click("accessButton");
  EXPECT_EQ(run.caption("textSizeButton"), "100%");
  EXPECT_EQ(run.caption("interfaceSizeButton"), "100%");
  EXPECT_EQ(run.caption("paletteButton"), "Standard");
  EXPECT_EQ(run.caption("captionsButton"), "Off");

  // The text size steps through its sizes and comes round again.
  for (const char* expected : {"115%", "130%", "150%", "100%", "115%"}) {
    run.click("textSizeButton");
    EXPECT_EQ(run.caption("textSizeButton"), expected);
  }
  for (const char* expected : {"115%", "130%", "150%"}) {
    run.click("interfaceSizeButton");
    EXPECT_EQ(run.caption("interfaceSizeButton"), expected);
  }
  run.click("paletteButton");
  run.click("captionsButton");
  EXPECT_EQ(run.caption("paletteButton"), "Colour-blind safe");
  EXPECT_EQ(run.caption("captionsButton"), "On");
  // Back to the settings page, not the title.
  run.click("returnButton");
  EXPECT_TRUE(run.world().find("controlsButton"));
  EXPECT_FALSE(run.world().find("accessPage"));

  // A new game on the same store reads them back.
  run.session.reset();
  run.open("Home");
  const SettingsStore& store = run.world().settings();
  EXPECT_EQ(option_keys::textSize.read(store), 115);
  EXPECT_EQ(option_keys::interfaceSize.read(store), 150);
  EXPECT_EQ(option_keys::colourPalette.read(store), 1);
  EXPECT_EQ(option_keys::soundCaptions.read(store), 1);
}

// The palette changes the HUD's colours; the health gauge turns striped with a warning sign as
// well as its warning colour when low, in either palette.
TEST(AccessOptions, ThePaletteColoursTheHudAndLowHealthChangesShapeAsWellAsColour) {
  struct Seen {
    Colour boost, health, lowHealth;
    std::string lowTexture, lowIcon;
  };
  auto look = [](int palette) {
    MenuRun run;
    run.open("MainAndroid");
    option_keys::colourPalette.write(run.world().settings(), palette);
    run.world().settings().save();
    run.session.reset();
    run.open("MainAndroid");
    run.play(0.5f);
    Seen seen;
    seen.boost = run.image("boostAmountBar").colour;
    Image& health = run.image("playerHealthBar");
    seen.health = health.colour;
    EXPECT_EQ(health.texture, "");
    EXPECT_EQ(run.image("playerHealthTrackIcon").texture, "icon_health");
    health.setFillAmount(0.2f);
    run.play(0.1f);
    seen.lowHealth = health.colour;
    seen.lowTexture = health.texture;
    seen.lowIcon = run.image("playerHealthTrackIcon").texture;
    // It warns below 10 of the craft's 25 health, and the warning beats.
    float faintest = 1.0f, brightest = 0.0f;
    for (int frame = 0; frame < 30; ++frame) {
      run.play(1.0f / 60.0f);
      faintest = std::min(faintest, health.colour.a);
      brightest = std::max(brightest, health.colour.a);
    }
    EXPECT_GT(brightest - faintest, 0.2f);
    health.setFillAmount(0.42f);
    run.play(0.1f);
    EXPECT_EQ(health.texture, "");
    health.setFillAmount(0.38f);
    run.play(0.1f);
    EXPECT_EQ(health.texture, "stripes");
    return seen;
  };
  const Seen standard = look(0), safe = look(1);
  auto same = [](Colour a, Colour b) { return a.r == b.r && a.g == b.g && a.b == b.b; };
  EXPECT_FALSE(same(standard.health, safe.health));
  EXPECT_FALSE(same(standard.boost, safe.boost));
  for (const Seen& seen : {standard, safe}) {
    EXPECT_FALSE(same(seen.health, seen.lowHealth));
    EXPECT_EQ(seen.lowTexture, "stripes");
    EXPECT_EQ(seen.lowIcon, "icon_warning");
  }
}

// The controls size grows the play screen's controls and read-outs out of their corners, where
// they are drawn and where they take presses, with the words in them; the stick still reads the
// same push at its larger size; the middle message and the pause buttons keep their size.
TEST(AccessOptions, TheControlsSizeGrowsWhatIsDrawnAndPressed) {
  struct Seen {
    Rect fire, stick, health, pauseButton, resume;
    float fireText;
    float pushRight;
  };
  auto look = [](int percent) {
    MenuRun run;
    run.open("MainAndroid");
    option_keys::interfaceSize.write(run.world().settings(), percent);
    run.world().settings().save();
    run.session.reset();
    run.open("MainAndroid");
    run.play(0.5f);
    auto rect = [&](const char* name) {
      return run.world().find(name)->getComponent<RectTransform>()->canvasRect();
    };
    Seen seen{rect("fireButton"),
              rect("androidJoystick"),
              rect("playerHealthTrack"),
              rect("pauseButton"),
              {},
              0,
              0};
    seen.fireText = run.world().find("fireButtonText")->getComponent<RectTransform>()->contentScale() *
                    run.world().find("fireButtonText")->getComponent<TextLabel>()->fontSize;
    // A press three quarters of the way to the stick's right edge, where it is drawn now.
    EventSystem& ui = run.world().ui();
    const Rect& stick = seen.stick;
    ui.pointerDown(7, {stick.x + stick.width * 0.875f, stick.y + stick.height * 0.5f});
    run.play(kDt);
    seen.pushRight = run.world().find("androidJoystick")->getComponent<Joystick>()->Horizontal();
    ui.pointerUp(7, {stick.x + stick.width * 0.875f, stick.y + stick.height * 0.5f});
    // The grown fire button takes a press at a point the small one does not reach.
    const bool pressedOutside = [&] {
      SceneObject* at = ui.hit({seen.fire.x + 2.0f, seen.fire.y + 2.0f});
      return at && at->name() == "fireButton";
    }();
    EXPECT_TRUE(pressedOutside) << percent;
    run.click("pauseButton");
    seen.resume = rect("resumeButton");
    return seen;
  };
  const Seen small = look(100), large = look(150);
  EXPECT_FLOAT_EQ(large.fire.width, small.fire.width * 1.5f);
  EXPECT_FLOAT_EQ(large.stick.width, small.stick.width * 1.5f);
  EXPECT_FLOAT_EQ(large.health.width, small.health.width * 1.5f);
  EXPECT_FLOAT_EQ(large.pauseButton.height, small.pauseButton.height * 1.5f);
  EXPECT_FLOAT_EQ(large.fireText, small.fireText * 1.5f);
  // Out of their corners: the fire button's right edge keeps its margin, the gauges stay at the top.
  EXPECT_NEAR(large.fire.x + large.fire.width, small.fire.x + small.fire.width, 1.0f);
  EXPECT_GT(large.health.y + large.health.height, 1080.0f - 300.0f);
  EXPECT_NEAR(large.pushRight, small.pushRight, 1e-4f);
  EXPECT_NEAR(large.pushRight, 0.75f + 0.5f, 1e-3f);  // a push right starts at a half
  EXPECT_FLOAT_EQ(large.resume.width, small.resume.width);
}

// Kinds on the pointers differ by shape, not by colour alone: planes by chevrons, the zone by a
// ring, which fills in with the part of the capture kept once half of it is done.
TEST(AccessOptions, TheZonePointerIsARingThatShowsTheCaptureKept) {
  MenuRun run;
  run.open("MainAndroid");
  run.play(8.0f);  // the first zone is out by now
  Ref<SceneObject> zone = run.world().find("Zone");
  ASSERT_TRUE(zone);
  Transform& craft = run.world().find("Player")->transform();
  auto pointer = [&](const char* indicators) -> Image& {
    return *run.world()
                .find(indicators)
                ->getComponent<scenes::EdgeIndicators>()
                ->pointers.at(0)
                ->getComponent<Image>();
  };
  Image& ring = pointer("zoneIndicators");
  EXPECT_EQ(ring.shape, Image::Shape::Ring);
  EXPECT_EQ(pointer("enemyIndicators").shape, Image::Shape::Chevron);
  const float captureTime = zone->getComponent<ZoneObjective>()->captureTime;
  // Held on the craft for more than half the capture, then put on the far side of the planet.
  for (int frame = 0; frame < static_cast<int>(captureTime * 0.7f / kDt); ++frame) {
    zone->transform().setPosition(craft.position());
    run.play(kDt);
  }
  zone->transform().setPosition(-craft.position());
  run.play(0.5f);
  EXPECT_TRUE(ring.object().activeInHierarchy());
  EXPECT_EQ(ring.fill, Image::Fill::Radial);
  EXPECT_NEAR(ring.fillAmount(), 0.5f, 1e-3f);
}
