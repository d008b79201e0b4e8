/*
 * Fills a label with the keys bound to a list of actions, then compares the bindings' revision
 * number each frame and rebuilds the text only when it differs.
 */
#include "scenes/KeyHints.h"

#include "scenes/Common.h"

namespace scenes {

namespace {

constexpr Colour kBacking{0.03f, 0.05f, 0.11f, 0.62f};

}  // namespace

void KeyHints::show() {
  const ControlBindings& controls = world().input().controls();
  // Stored even when the object has no label, so onFrame does not retry every frame.
  seen_ = controls.revision();
  if (auto text = object().getComponent<TextLabel>()) text->text = keyHints(controls, actions);
}

void KeyHints::onFrame() {
  if (world().input().controls().revision() != seen_) show();
}

KeyHints& showKeyHints(TextLabel& label, std::vector<Control> actions) {
  auto& hints = label.object().addComponent<KeyHints>();
  hints.actions = std::move(actions);
  // Needs the actions set first; changing them later does not by itself rewrite the text.
  hints.show();
  return hints;
}

KeyHints& keyHintBar(World& world, SceneObject& parent, const std::string& name, glm::vec2 anchor,
                     glm::vec2 position, glm::vec2 size, std::vector<Control> actions) {
  // The font follows the bar's height: 66 units give 29.7.
  TextLabel& words = label(world, parent, name, anchor, position, size, "", size.y * 0.45f);
  words.backing = kBacking;
  return showKeyHints(words, std::move(actions));
}

}  // namespace scenes
