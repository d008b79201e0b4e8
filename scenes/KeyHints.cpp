#include "scenes/KeyHints.h"

namespace scenes {

void KeyHints::show() {
  const ControlBindings& controls = world().input().controls();
  seen_ = controls.revision();
  if (auto text = object().getComponent<TextLabel>()) text->text = keyHints(controls, actions);
}

void KeyHints::onFrame() {
  if (world().input().controls().revision() != seen_) show();
}

void showKeyHints(TextLabel& label, std::vector<Control> actions) {
  auto& hints = label.object().addComponent<KeyHints>();
  hints.actions = std::move(actions);
  hints.show();
}

}  // namespace scenes
