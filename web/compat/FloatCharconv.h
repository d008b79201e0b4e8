/*
 * Finite floats become text by trial: snprintf prints at rising precision and strtof reads back
 * until the value matches. The plain overload reduces the number to digits and a decimal exponent,
 * lays those out both ways and keeps the shorter text; the fixed format searches over decimal
 * places directly. Both finish in copyOut, which does the bounds check.
 */
#pragma once
// The browser's C++ library (libc++ 14) has no floating-point std::to_chars: these give the
// same texts, the shortest that read back as the same float.

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace skyshell_compat {

// Writes all of the text or nothing, and adds no terminating NUL, so callers must use the returned
// pointer as the end.
inline std::to_chars_result copyOut(char* first, char* last, const std::string& text) {
  if (static_cast<std::size_t>(last - first) < text.size()) return {last, std::errc::value_too_large};
  std::memcpy(first, text.data(), text.size());
  return {first + text.size(), std::errc()};
}

// The fewest significant digits (and the decimal exponent) that give `value` back.
inline void shortestDigits(float value, std::string& digits, int& exponent) {
  char buffer[64];
  // Precision 8 means nine significant digits, enough to identify any finite float.
  for (int precision = 0; precision < 9; ++precision) {
    std::snprintf(buffer, sizeof buffer, "%.*e", precision, static_cast<double>(value));
    if (std::strtof(buffer, nullptr) == value || precision == 8) break;
  }
  const char* e = std::strchr(buffer, 'e');
  exponent = std::atoi(e + 1);
  digits.clear();
  for (const char* c = buffer; c < e; ++c)
    if (*c >= '0' && *c <= '9') digits += *c;
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
}

// The exponent places the point after the first digit: "15" gives "1.5" for 0, "1500" for 3 and
// "0.0015" for -3.
inline std::string fixedFrom(const std::string& digits, int exponent) {
  std::string text;
  if (exponent >= 0) {
    std::string whole = digits.substr(0, std::min(digits.size(), static_cast<std::size_t>(exponent) + 1));
    whole.resize(static_cast<std::size_t>(exponent) + 1, '0');
    text = whole;
    if (digits.size() > whole.size()) text += "." + digits.substr(whole.size());
  } else {
    text = "0." + std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits;
  }
  return text;
}

inline std::string scientificFrom(const std::string& digits, int exponent) {
  std::string text = digits.substr(0, 1);
  if (digits.size() > 1) text += "." + digits.substr(1);
  char tail[16];
  std::snprintf(tail, sizeof tail, "e%c%02d", exponent < 0 ? '-' : '+', exponent < 0 ? -exponent : exponent);
  return text + tail;
}

}  // namespace skyshell_compat

namespace std {

inline to_chars_result to_chars(char* first, char* last, float value) {
  using namespace skyshell_compat;
  // Taken from the sign bit because a comparison with zero would lose the minus of -0.0.
  std::string sign = std::signbit(value) ? "-" : "";
  std::string digits;
  int exponent = 0;
  shortestDigits(std::fabs(value), digits, exponent);
  std::string fixed = fixedFrom(digits, exponent), scientific = scientificFrom(digits, exponent);
  // A tie goes to fixed: 10000 stays "10000" against "1e+04", while 100000 becomes "1e+05".
  return copyOut(first, last, sign + (scientific.size() < fixed.size() ? scientific : fixed));
}

inline to_chars_result to_chars(char* first, char* last, float value, chars_format format) {
  using namespace skyshell_compat;
  if (format != chars_format::fixed) return to_chars(first, last, value);
  char buffer[128];
  for (int precision = 0; precision < 60; ++precision) {
    std::snprintf(buffer, sizeof buffer, "%.*f", precision, static_cast<double>(value));
    if (std::strtof(buffer, nullptr) == value) break;
  }
  return copyOut(first, last, buffer);
}

}  // namespace std
