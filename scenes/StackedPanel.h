#pragma once
// A panel whose rows stack from its top edge: rows that are hidden (a phone leaves out the scenes
// only keys can play) give up their place, and the panel shrinks to the rows shown, its top edge
// staying where it is.

#include <optional>
#include <vector>

#include "engine/World.h"

namespace scenes {

class StackedPanel : public Behaviour {
 public:
  Ref<RectTransform> panel;
  std::vector<Ref<RectTransform>> rows;  // top to bottom
  float rowStep = 0.0f;                  // from one row's middle to the next's

  void onLateFrame() override;

 private:
  std::optional<int> laidOut_;
  float top_ = 0.0f, firstRow_ = 0.0f, padding_ = 0.0f;
};

}  // namespace scenes
