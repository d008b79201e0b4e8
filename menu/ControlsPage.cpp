/*
 * Shows each action's key and pad button and drives rebinding through the bindings that the
 * world's input holds. A press only starts a choice there; onFrame compares the bindings' revision
 * with the last one seen and, when they differ, redraws the rows and stores the bindings unless a
 * choice is still waiting. A separate behaviour flips the floating stick setting and saves it
 * within the press.
 */
#include "menu/ControlsPage.h"

#include <cctype>

#include "engine/Fields.h"
#include "names/OptionKeys.h"

namespace {

ControlBindings& controlsOf(World& world) { return world.input().controls(); }

}  // namespace

std::string ControlsPage::keyCaption(Key key) {
  std::string name = keyName(key), caption;
  for (std::size_t i = 0; i < name.size(); ++i) {
    // A space goes only between a lower-case letter and the capital after it, so a run of capitals
    // stays together. The casts are needed because these functions are undefined for a negative
    // char.
    if (i > 0 && std::isupper(static_cast<unsigned char>(name[i])) &&
        std::islower(static_cast<unsigned char>(name[i - 1])))
      caption += ' ';
    caption += name[i];
  }
  return caption;
}

// Every row has its key's label; the pad's where a button or player one's stick does it.
void ControlsPage::sceneFields(FieldTable& fields) {
  for (const Row& row : rows) {
    const ControlInfo& info = controlInfo(row.control);
    const std::string name = std::string("rows[") + info.keySetting + "].";
    fields.required(name + "keyText", row.keyText)
        .required(name + "padText", row.padText, info.pad || info.player == 0);
  }
}

void ControlsPage::onStart() {
  // Counts the present revision as seen, so opening the page does not by itself write the store.
  seen_ = controlsOf(world()).revision();
  showChoices();
}

void ControlsPage::onFrame() {
  const ControlBindings& controls = controlsOf(world());
  if (controls.revision() == seen_) return;
  seen_ = controls.revision();
  showChoices();
  // The revision is already marked as seen, so a change met while a choice waits is drawn but not
  // stored; storing needs a later revision with no choice open.
  if (controls.choosing()) return;
  SettingsStore& store = world().settings();
  controls.write(store);
  store.save();
}

void ControlsPage::chooseKey(Control control) { controlsOf(world()).startChoosing(control, false); }

void ControlsPage::choosePad(Control control) { controlsOf(world()).startChoosing(control, true); }

void ControlsPage::resetButtonFunction() {
  ControlBindings& controls = controlsOf(world());
  controls.stopChoosing();
  controls.resetToDefaults();
}

void ControlsPage::close() {
  ControlBindings& controls = controlsOf(world());
  if (controls.choosing()) {
    controls.stopChoosing();
    showChoices();
  }
}

void ControlsPage::showChoices() {
  const ControlBindings& controls = controlsOf(world());
  for (const Row& row : rows) {
    // The slot names the action being chosen, and choosingPad tells which of its two labels
    // prompts; the other keeps showing its binding.
    const bool waiting = controls.choosing() == ActionSlot(row.control);
    if (row.keyText)
      row.keyText->text =
          waiting && !controls.choosingPad() ? "Press a key" : keyCaption(controls.key(row.control));
    if (row.padText) {
      std::optional<PadButton> pad = controls.pad(row.control);
      row.padText->text = waiting && controls.choosingPad() ? "Press a button"
                          : pad                             ? padButtonName(*pad)
                                                            : "Stick";
    }
  }
}

void TouchStickChoice::sceneFields(FieldTable& fields) { fields.required("stickText", stickText); }

void TouchStickChoice::onFrame() {
  stickText->text = option_keys::isOn(world().settings(), option_keys::floatingStick) ? "Floating" : "Fixed";
}

void TouchStickChoice::stickButtonFunction() {
  SettingsStore& store = world().settings();
  option_keys::flip(store, option_keys::floatingStick);
  store.save();
  onFrame();
}
