/*
 * Compiles GLSL sources and links them into programs; a failed step puts the driver's log in the
 * error text, deletes what was created so far and returns 0.
 */
#include "app/render/Gl.h"

namespace {

unsigned compile(GLenum kind, const std::string& source, std::string& error) {
  unsigned shader = glCreateShader(kind);
  const char* text = source.c_str();
  glShaderSource(shader, 1, &text, nullptr);
  glCompileShader(shader);
  int ok = 0;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[2048];
    glGetShaderInfoLog(shader, sizeof log, nullptr, log);
    error = std::string("shader did not compile: ") + log;
    glDeleteShader(shader);
    return 0;
  }
  return shader;
}

}  // namespace

unsigned linkProgram(const std::string& vertex, const std::string& fragment, std::string& error) {
  // Each source gets the preamble in front because the version line has to come first.
  unsigned vs = compile(GL_VERTEX_SHADER, glslPreamble() + vertex, error);
  if (!vs) return 0;
  unsigned fs = compile(GL_FRAGMENT_SHADER, glslPreamble() + fragment, error);
  if (!fs) {
    glDeleteShader(vs);
    return 0;
  }
  unsigned program = glCreateProgram();
  glAttachShader(program, vs);
  glAttachShader(program, fs);
  glLinkProgram(program);
  // A shader attached to a program outlives this call and goes when the program is deleted, so no
  // handle has to be kept.
  glDeleteShader(vs);
  glDeleteShader(fs);
  int ok = 0;
  glGetProgramiv(program, GL_LINK_STATUS, &ok);
  if (!ok) {
    char log[2048];
    glGetProgramInfoLog(program, sizeof log, nullptr, log);
    error = std::string("shaders did not link: ") + log;
    glDeleteProgram(program);
    return 0;
  }
  return program;
}
