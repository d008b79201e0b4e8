#pragma once
// The two builds of scenes: the game as designed for phones (touch) and its keyboard members (desktop).

#include <optional>
#include <string>

enum class BuildKind { Touch, Desktop };

inline const char* buildName(BuildKind build) { return build == BuildKind::Touch ? "touch" : "desktop"; }

inline std::optional<BuildKind> buildFromName(const std::string& name) {
  if (name == "touch") return BuildKind::Touch;
  if (name == "desktop") return BuildKind::Desktop;
  return std::nullopt;
}
