/*
 * Reads the store once, at start; a missing key shows 0.
 */
#include "scenes/StoredBestText.h"

namespace scenes {

void StoredBestText::onStart() { label->text = "Best: " + std::to_string(world().settings().getInt(key, 0)); }

}  // namespace scenes
