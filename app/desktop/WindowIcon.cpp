/*
 * Decodes the built-in PNG and hands it to SDL as the window's icon; when a step fails, the window
 * simply keeps the icon it had.
 */
#include "app/desktop/WindowIcon.h"

#include <stb_image.h>

#include <cstddef>
#include <memory>

// Made at build time from the packaged icon.
extern const unsigned char kWindowIconPng[];
extern const std::size_t kWindowIconPng_size;

void setWindowIcon(SDL_Window* window) {
  int width = 0, height = 0, channels = 0;
  std::unique_ptr<stbi_uc, decltype(&stbi_image_free)> pixels(
      stbi_load_from_memory(kWindowIconPng, static_cast<int>(kWindowIconPng_size), &width, &height, &channels,
                            4),
      &stbi_image_free);
  if (!pixels) return;
  // The surface borrows the decoded pixels, which must therefore outlive it. SDL copies the
  // picture, so both can go afterwards.
  SDL_Surface* icon =
      SDL_CreateRGBSurfaceWithFormatFrom(pixels.get(), width, height, 32, width * 4, SDL_PIXELFORMAT_RGBA32);
  if (!icon) return;
  SDL_SetWindowIcon(window, icon);
  SDL_FreeSurface(icon);
}
