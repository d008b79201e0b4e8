// Fuzz target: the input-script parser. Any bytes must give events or one InputScriptError,
// never a crash; the events it accepts are then fed to a small world with a button and a
// joystick pad and run for a few frames.

#include <cstdint>
#include <cstdlib>
#include <string>

#include "app/core/InputScript.h"
#include "fuzz/FuzzInput.h"

namespace {

void buildWidgets(World& world) {
  SceneObject& canvas = world.createObject("Canvas");
  canvas.addComponent<Canvas>();
  canvas.addComponent<RectTransform>().stretch();
  SceneObject& button = world.createObject("Button", &canvas.transform());
  button.addComponent<RectTransform>().place({0.5f, 0.5f}, {0, 0}, {200, 80});
  button.addComponent<Image>();
  button.addComponent<Button>().addOnClick([] {});
  SceneObject& pad = world.createObject("Joystick Pad", &canvas.transform());
  pad.addComponent<RectTransform>().place({0.1f, 0.2f}, {0, 0}, {300, 300});
  pad.addComponent<Image>();
  auto& handlers = pad.addComponent<PointerHandlers>();
  handlers.onPress = handlers.onDrag = handlers.onRelease = [](const PointerEvent&) {};
  world.createObject("Plain");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string text = fuzzText(data, size);
  InputScript script;
  try {
    script = InputScript::parse(text, "fuzz");
  } catch (const InputScriptError& error) {
    if (error.line() < 1) std::abort();  // a parse error always names its line
    return 0;
  }
  double last = -1.0;
  for (const ScriptEvent& event : script.events()) {
    if (!(event.time >= last)) std::abort();  // fed in time order
    last = event.time;
  }

  static SettingsStore settings;
  World world(settings, 1);
  world.loadSceneNow("Fuzz", 1, buildWidgets);
  for (int frame = 0; frame < 4; ++frame) {
    script.feedDue(world, frame == 3 ? 1e300 : frame * 0.5, [](const std::string&) {});
    world.frame(0.5f);
  }
  return 0;
}
