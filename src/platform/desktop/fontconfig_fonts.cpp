/*
 * Lists font families by giving fontconfig an empty pattern, which matches any font, and asking
 * for the family property alone. The names are copied out in the order fontconfig returns them,
 * neither sorted nor made unique here; a failed step returns a message instead.
 */
#include "platform/desktop/fontconfig_fonts.hpp"

#include <memory>

#include <fontconfig/fontconfig.h>

namespace velmora::platform::desktop {

std::expected<std::vector<std::string>, std::string> FontconfigFonts::font_families() {
  if (FcInit() == FcFalse) return std::unexpected(std::string("无法读取字体配置"));
  std::unique_ptr<FcPattern, decltype(&FcPatternDestroy)> pattern(FcPatternCreate(), FcPatternDestroy);
  std::unique_ptr<FcObjectSet, decltype(&FcObjectSetDestroy)> objects(FcObjectSetBuild(FC_FAMILY, nullptr),
                                                                       FcObjectSetDestroy);
  if (!pattern || !objects) return std::unexpected(std::string("无法读取字体配置"));
  // The null first argument selects fontconfig's current configuration.
  std::unique_ptr<FcFontSet, decltype(&FcFontSetDestroy)> fonts(FcFontList(nullptr, pattern.get(), objects.get()),
                                                                 FcFontSetDestroy);
  if (!fonts) return std::unexpected(std::string("无法读取字体列表"));
  std::vector<std::string> families;
  for (int i = 0; i < fonts->nfont; ++i) {
    FcChar8* family = nullptr;
    // A font may carry its family name in several languages: each is a family the user can pick.
    for (int n = 0; FcPatternGetString(fonts->fonts[i], FC_FAMILY, n, &family) == FcResultMatch; ++n) {
      // The string belongs to the pattern inside `fonts`, so it must be copied before that set is
      // destroyed on return.
      families.emplace_back(reinterpret_cast<const char*>(family));
    }
  }
  return families;
}

}  // namespace velmora::platform::desktop
