/*
 * Reads a whole regular file into memory under a size limit and turns each outcome into a status
 * with a message. readRegularFile checks the path by stat, opens it, checks the open descriptor
 * again and then reads until the end or the limit. openError and failed build the results that
 * carry no text, and problem puts a status into words.
 */
#include "engine/Files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

const char* kindOf(mode_t mode) {
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
  if (S_ISSOCK(mode)) return "a socket";
  return "not a regular file";
}

FileText failed(FileText::Status status, int error = 0, std::string kind = {}) {
  FileText result;
  result.status = status;
  result.error = error;
  result.kind = std::move(kind);
  return result;
}

FileText openError(int error) {
  // ENOTDIR means a part of the path before the last is no folder, so nothing can be there:
  // missing as well.
  bool missing = error == ENOENT || error == ENOTDIR;
  return failed(missing ? FileText::Status::Missing : FileText::Status::Unreadable, error);
}

}  // namespace

std::string FileText::problem(std::size_t maxBytes) const {
  switch (status) {
    case Status::Read:
      return "read";
    case Status::Missing:
      return "no such file";
    case Status::Unreadable:
      return std::strerror(error);
    case Status::NotRegular:
      return kind + ", not a regular file";
    case Status::TooLarge:
      // Whole KiB, rounded down: 65536 gives 64.
      return "larger than " + std::to_string(maxBytes / 1024) + " KiB";
  }
  return {};
}

FileText readRegularFile(const std::string& path, std::size_t maxBytes) {
  // Looked at before opening: opening a device can have effects of its own.
  struct stat before {};
  if (::stat(path.c_str(), &before) != 0) return openError(errno);
  if (!S_ISREG(before.st_mode)) return failed(FileText::Status::NotRegular, 0, kindOf(before.st_mode));
  if (static_cast<std::size_t>(before.st_size) > maxBytes) return failed(FileText::Status::TooLarge);

  // O_NONBLOCK keeps the open from waiting for a writer if a FIFO has taken the file's place since
  // stat; O_NOCTTY keeps a terminal from becoming the controlling one.
  int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return openError(errno);
  struct stat opened {};
  if (::fstat(fd, &opened) != 0) {
    // Saved first, since close may overwrite errno.
    int error = errno;
    ::close(fd);
    return failed(FileText::Status::Unreadable, error);
  }
  if (!S_ISREG(opened.st_mode)) {  // swapped since the look
    ::close(fd);
    return failed(FileText::Status::NotRegular, 0, kindOf(opened.st_mode));
  }
  FileText result;
  result.status = FileText::Status::Read;
  result.mode = opened.st_mode & 07777;
  char buffer[16384];
  while (true) {
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      result = failed(FileText::Status::Unreadable, errno);
      break;
    }
    if (n == 0) break;
    // Tested before the append, so the text stays within maxBytes; a file of exactly that size
    // passes.
    if (result.text.size() + static_cast<std::size_t>(n) > maxBytes) {  // it grew
      result = failed(FileText::Status::TooLarge);
      break;
    }
    result.text.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return result;
}

std::string clipped(const std::string& text, std::size_t keep) {
  // Control bytes (ESC, NUL, line breaks) would act on the terminal or break the line: shown as
  // escapes.
  std::string shown;
  for (std::size_t i = 0; i < text.size() && i < keep; ++i) {
    // Unsigned, or bytes from 0x80 up could be negative and be escaped as control bytes.
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (c < 0x20 || c == 0x7f) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\x%02x", c);
      shown += escape;
    } else {
      shown += static_cast<char>(c);
    }
  }
  if (text.size() <= keep) return shown;
  return shown + "... (" + std::to_string(text.size()) + " bytes)";
}
