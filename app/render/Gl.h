#pragma once
// The one place the renderer meets OpenGL: 3.3 core on desktop, OpenGL ES 3.0 (WebGL 2) in the
// browser. Both run the same shader sources behind their own version line.

#ifdef __EMSCRIPTEN__
#include <GLES3/gl3.h>
#else
#include <GL/glcorearb.h>
#endif

#include <string>

// The first lines of every shader: the language version, and for ES the default precisions.
inline std::string glslPreamble() {
#ifdef __EMSCRIPTEN__
  return "#version 300 es\nprecision highp float;\nprecision highp int;\n";
#else
  return "#version 330 core\n";
#endif
}

// A compiled and linked program from vertex and fragment sources (the preamble is added here).
// 0 with the compiler's message in `error`.
unsigned linkProgram(const std::string& vertex, const std::string& fragment, std::string& error);
