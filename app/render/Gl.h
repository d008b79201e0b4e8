#pragma once
// The one place the renderer meets OpenGL: 3.3 core on desktop, OpenGL ES 3.0 (WebGL 2) in the
// browser. Both run the same shader sources behind their own version line. The build of a
// platform that draws with OpenGL ES sets SKYSHELL_GLES=1 (the browser's does).

#ifndef SKYSHELL_GLES
#define SKYSHELL_GLES 0
#endif

#if SKYSHELL_GLES
#include <GLES3/gl3.h>
#else
#include <GL/glcorearb.h>
#endif

#include <string>

inline constexpr bool kGles = SKYSHELL_GLES;

// The first lines of every shader: the language version, and for ES the default precisions.
inline std::string glslPreamble() {
  return kGles ? "#version 300 es\nprecision highp float;\nprecision highp int;\n" : "#version 330 core\n";
}

// A compiled and linked program from vertex and fragment sources (the preamble is added here).
// 0 with the compiler's message in `error`.
unsigned linkProgram(const std::string& vertex, const std::string& fragment, std::string& error);
