/*
 * Picks font files by walking fontconfig's ranking until a face turns up that the text renderer
 * can read. The three public finders differ in the pattern they ask for, the family they prefer
 * and whether another family will do; rankedFirst() does the work for them. Each search loads its
 * own configuration and frees it on return, so a result holds copied strings and no fontconfig
 * pointers.
 */
#include "app/desktop/FontLookup.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// A unique_ptr calls its deleter only for a non-null pointer, so these need no check of their own.
struct ConfigDeleter {
  void operator()(FcConfig* config) const { FcConfigDestroy(config); }
};
struct PatternDeleter {
  void operator()(FcPattern* pattern) const { FcPatternDestroy(pattern); }
};
struct FontSetDeleter {
  void operator()(FcFontSet* set) const { FcFontSetDestroy(set); }
};

// The given file is parsed into an empty configuration, and its font list must be built before
// anything can be sorted. FcTrue makes a missing file an error, which ends here as null.
std::unique_ptr<FcConfig, ConfigDeleter> loadConfig(const std::string& file) {
  if (file.empty()) return std::unique_ptr<FcConfig, ConfigDeleter>(FcInitLoadConfigAndFonts());
  std::unique_ptr<FcConfig, ConfigDeleter> config(FcConfigCreate());
  if (!config ||
      !FcConfigParseAndLoad(config.get(), reinterpret_cast<const FcChar8*>(file.c_str()), FcTrue) ||
      !FcConfigBuildFonts(config.get()))
    return nullptr;
  return config;
}

// stb_truetype reads TrueType and CFF outlines, not bitmap fonts.
bool readable(FcPattern* font) {
  FcBool scalable = FcFalse;
  FcChar8* format = nullptr;
  // A face that does not state the property counts as unreadable.
  if (FcPatternGetBool(font, FC_SCALABLE, 0, &scalable) != FcResultMatch || !scalable) return false;
  if (FcPatternGetString(font, FC_FONTFORMAT, 0, &format) != FcResultMatch) return false;
  const char* name = reinterpret_cast<const char*>(format);
  return std::strcmp(name, "TrueType") == 0 || std::strcmp(name, "CFF") == 0;
}

}  // namespace

namespace {

// The first readable face of fontconfig's ranking for `pattern`; with `onlyFamily`, only faces
// of that family.
std::optional<UiFont> rankedFirst(const std::string& fontconfigFile, const char* pattern,
                                  const std::vector<std::string>& preferred, bool onlyPreferred) {
  auto config = loadConfig(fontconfigFile);
  if (!config) return std::nullopt;
  std::unique_ptr<FcPattern, PatternDeleter> wanted(FcNameParse(reinterpret_cast<const FcChar8*>(pattern)));
  if (!wanted) return std::nullopt;
  // FcFontSort expects both substitutions first: the configuration's rules, then defaults for what
  // the pattern still leaves open.
  FcConfigSubstitute(config.get(), wanted.get(), FcMatchPattern);
  FcDefaultSubstitute(wanted.get());
  FcResult result = FcResultNoMatch;
  // FcFalse keeps the full list: trimming would drop faces that add no new characters, perhaps the
  // wanted one.
  std::unique_ptr<FcFontSet, FontSetDeleter> ranked(
      FcFontSort(config.get(), wanted.get(), FcFalse, nullptr, &result));
  if (!ranked) return std::nullopt;
  std::optional<UiFont> first;
  for (int i = 0; i < ranked->nfont; ++i) {
    FcPattern* font = ranked->fonts[i];
    FcChar8* file = nullptr;
    FcChar8* family = nullptr;
    if (!readable(font) || FcPatternGetString(font, FC_FILE, 0, &file) != FcResultMatch) continue;
    UiFont found;
    found.file = reinterpret_cast<const char*>(file);
    // Only the first family name is compared. A face without one keeps an empty name and can still
    // be the fallback.
    if (FcPatternGetString(font, FC_FAMILY, 0, &family) == FcResultMatch)
      found.family = reinterpret_cast<const char*>(family);
    found.preferred = std::find(preferred.begin(), preferred.end(), found.family) != preferred.end();
    // A preferred face wins from any rank: with Noto Sans ahead of DejaVu Sans and DejaVu Sans
    // preferred, Noto Sans is only remembered and DejaVu Sans is returned.
    if (found.preferred) return found;
    if (!first && !onlyPreferred) first = found;
  }
  return first;
}

}  // namespace

std::optional<UiFont> findUiFont(const std::string& fontconfigFile) {
  // Inter first; where it is missing, fontconfig's own rules rank DejaVu Sans and the system's
  // other sans faces after it.
  std::optional<UiFont> inter = rankedFirst(fontconfigFile, "Inter:bold", {"Inter"}, true);
  if (inter) return inter;
  std::optional<UiFont> other = rankedFirst(fontconfigFile, "DejaVu Sans:bold", {"DejaVu Sans"}, false);
  // The search marked DejaVu Sans as preferred, but to callers the flag means Inter.
  if (other) other->preferred = false;
  return other;
}

std::optional<UiFont> findDisplayFont(const std::string& fontconfigFile) {
  return rankedFirst(fontconfigFile, "Bebas Neue:bold", {"Bebas Neue"}, true);
}

std::optional<UiFont> findIconFont(const std::string& fontconfigFile) {
  return rankedFirst(fontconfigFile, "FontAwesome", {"FontAwesome"}, true);
}
