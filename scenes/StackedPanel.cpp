#include "scenes/StackedPanel.h"

namespace scenes {

void StackedPanel::onLateFrame() {
  RectTransform& holder = *panel;
  int shown = 0;
  for (const Ref<RectTransform>& row : rows) shown += row->object().activeSelf() ? 1 : 0;
  if (laidOut_ == shown) return;
  if (!laidOut_) {
    // The layout as built: every row shown.
    top_ = holder.anchoredPosition.y + holder.sizeDelta.y / 2.0f;
    firstRow_ = rows.empty() ? 0.0f : rows.front()->anchoredPosition.y;
    padding_ = holder.sizeDelta.y - rowStep * static_cast<float>(rows.size());
  }
  laidOut_ = shown;
  const float height = rowStep * static_cast<float>(shown) + padding_;
  holder.sizeDelta.y = height;
  holder.anchoredPosition.y = top_ - height / 2.0f;
  // The rows hang from the top edge: what moves with the panel's middle is put back.
  float y = firstRow_ + (height - (rowStep * static_cast<float>(rows.size()) + padding_)) / 2.0f;
  for (const Ref<RectTransform>& row : rows) {
    if (!row->object().activeSelf()) continue;
    row->anchoredPosition.y = y;
    y -= rowStep;
  }
}

}  // namespace scenes
