#pragma once
// The high-scores board's line under its rows that answers a "Watch best" with nothing to play
// (no game of that mode kept yet), so the press is not met with silence.

#include "engine/World.h"

namespace scenes {

class WatchBestNote : public Behaviour {
 public:
  void sceneFields(FieldTable& fields) override;
  Ref<TextLabel> label;

  void onFrame() override;
};

}  // namespace scenes
