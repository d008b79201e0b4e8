#pragma once
// Reading a file the player named: only a regular file, and only up to a size, so a device, a
// FIFO, a folder or a huge file never blocks or swallows the game.

#include <cstddef>
#include <string>

struct FileText {
  enum class Status { Read, Missing, Unreadable, NotRegular, TooLarge };
  Status status = Status::Missing;
  std::string text;   // Read: the whole file
  int error = 0;      // Unreadable: the errno
  std::string kind;   // NotRegular: "a folder", "a FIFO", "a device", "a socket"
  unsigned mode = 0;  // Read: the permission bits

  bool read() const { return status == Status::Read; }
  // Why it was not read, for a message: "Permission denied", "a FIFO, not a regular file".
  std::string problem(std::size_t maxBytes) const;
};

// Follows links; opens without blocking; reads at most maxBytes (more is TooLarge).
FileText readRegularFile(const std::string& path, std::size_t maxBytes);

// Text from outside the game (a name, a value, a path) as it goes into a message: at most about
// `keep` bytes, a longer one cut with its length said, control bytes shown as \xNN escapes.
std::string clipped(const std::string& text, std::size_t keep = 80);
