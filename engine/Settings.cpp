#include "engine/Settings.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <toml++/toml.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <random>
#include <thread>

#include "engine/Files.h"

namespace fs = std::filesystem;

namespace {

// A file this game writes starts with the first line and ends with the last; one that starts so
// but lacks the end was cut short. Files of older versions start with kOldHeader and have no end.
const std::string kHeader = "# Skyshell settings; a whole file ends with \"# end\"";
const std::string kOldHeader = "# Skyshell settings";
const std::string kEnd = "# end";

// Longest file name on the systems we run on; the names beside the settings file must fit too.
constexpr std::size_t kNameMax = 255;
// Room kept for the longest suffix we add (".tmp-" + 14 hex digits, ".corrupt-" + 10 digits).
constexpr std::size_t kSuffixRoom = 24;
// Problems listed one by one when a file is read; the rest are counted.
constexpr std::size_t kProblemsListed = 5;

// ---- writing keys and values

// The next code point of UTF-8 text, or U+FFFD for a byte that starts no valid sequence.
char32_t nextCodePoint(const std::string& text, std::size_t& at) {
  auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  unsigned char lead = byte(at);
  int length = lead >= 0xF0 && lead <= 0xF4 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 && lead < 0xE0 ? 2 : 0;
  char32_t point = length == 4 ? lead & 0x07 : length == 3 ? lead & 0x0F : lead & 0x1F;
  bool valid = length > 0 && at + static_cast<std::size_t>(length) <= text.size();
  for (int k = 1; valid && k < length; ++k) {
    unsigned char next = byte(at + static_cast<std::size_t>(k));
    valid = (next & 0xC0) == 0x80;
    point = (point << 6) | (next & 0x3F);
  }
  char32_t least = length == 4 ? 0x10000 : length == 3 ? 0x800 : 0x80;
  if (!valid || point < least || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF)) {
    at += 1;
    return 0xFFFD;
  }
  at += static_cast<std::size_t>(length);
  return point;
}

// A basic TOML string in plain ASCII: other characters as escapes.
std::string quoted(const std::string& key) {
  std::string out = "\"";
  for (std::size_t at = 0; at < key.size();) {
    unsigned char c = static_cast<unsigned char>(key[at]);
    char escape[16];
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
      at += 1;
    } else if (c < 0x20 || c == 0x7f) {
      std::snprintf(escape, sizeof escape, "\\u%04x", c);
      out += escape;
      at += 1;
    } else if (c < 0x80) {
      out += static_cast<char>(c);
      at += 1;
    } else {
      char32_t point = nextCodePoint(key, at);
      std::snprintf(escape, sizeof escape, point > 0xFFFF ? "\\U%08x" : "\\u%04x",
                    static_cast<unsigned>(point));
      out += escape;
    }
  }
  return out + "\"";
}

// The shortest text that reads back as the same float. The web build's libc++ has no
// floating-point to_chars; there the fewest of 6 to 9 significant digits that read back do.
std::string shortestText(float value) {
#if defined(__cpp_lib_to_chars)
  char buffer[64];
  auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
#else
  char buffer[64];
  for (int digits = 6;; ++digits) {
    std::snprintf(buffer, sizeof buffer, "%.*g", digits, static_cast<double>(value));
    if (digits == 9 || std::strtof(buffer, nullptr) == value) return buffer;
  }
#endif
}

std::string floatText(float value) {
  if (std::isnan(value)) return "nan";
  if (std::isinf(value)) return value > 0 ? "inf" : "-inf";
  std::string text = shortestText(value);
  if (text.find_first_of(".eE") == std::string::npos) text += ".0";
  return text;
}

std::string numberText(double value) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.10g", value);
  return buffer;
}

// ---- reading: each line is looked at before the TOML parser sees any of it

bool isBareKeyChar(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
}

// Past a basic string that starts at `at` (a '"'); npos when it does not end on this line.
std::size_t endOfString(const std::string& line, std::size_t at) {
  for (std::size_t i = at + 1; i < line.size(); ++i) {
    if (line[i] == '\\')
      ++i;
    else if (line[i] == '"')
      return i + 1;
  }
  return std::string::npos;
}

std::size_t skipBlanks(const std::string& line, std::size_t at) {
  while (at < line.size() && (line[at] == ' ' || line[at] == '\t')) ++at;
  return at;
}

// Something the number reader may see: a sign, then inf or nan, or a digit followed by digits,
// letters of hex, octal, binary and exponents, '_' and '.', with a sign only after an exponent.
// Dates and times ("1979-05-27", "07:32") and everything else never reach the parser.
bool looksLikeANumber(const std::string& token) {
  std::size_t at = token[0] == '+' || token[0] == '-' ? 1 : 0;
  std::string rest = token.substr(at);
  if (rest == "inf" || rest == "nan") return true;
  if (rest.empty() || rest[0] < '0' || rest[0] > '9') return false;
  bool hex = rest.size() > 1 && rest[0] == '0' && (rest[1] == 'x' || rest[1] == 'X');
  for (std::size_t i = 1; i < rest.size(); ++i) {
    char c = rest[i];
    bool sign = (c == '+' || c == '-') && !hex && (rest[i - 1] == 'e' || rest[i - 1] == 'E');
    bool digitLike = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F') || c == 'x' ||
                     c == 'X' || c == 'o' || c == 'O' || c == '_' || c == '.';
    if (!sign && !digitLike) return false;
  }
  return true;
}

struct Line {
  enum class Kind { Blank, Entry, Broken } kind = Kind::Blank;
  std::string key;    // as written (bare, or a quoted string)
  std::string value;  // a number token or a basic string, or empty when the value is neither
  std::string valueText;
  std::string broken;  // why the line is not one of ours
};

// A line of ours is blank, a comment, or KEY = VALUE with KEY bare or a quoted string. Dotted
// keys, tables, arrays spanning lines and anything not plain ASCII are not: they make the whole
// file suspect, and they are what sends the TOML parser into deep recursion or its own faults.
Line scanLine(std::string line) {
  Line out;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  for (unsigned char c : line)
    if ((c < 0x20 && c != '\t') || c >= 0x7f) {
      out.kind = Line::Kind::Broken;
      out.broken = "a character that is not plain ASCII";
      return out;
    }
  std::size_t at = skipBlanks(line, 0);
  if (at == line.size() || line[at] == '#') return out;
  auto broken = [&](const char* why) {
    out.kind = Line::Kind::Broken;
    out.broken = why;
    return out;
  };
  std::size_t keyEnd = at;
  if (line[at] == '"') {
    keyEnd = endOfString(line, at);
    if (keyEnd == std::string::npos) return broken("a key that is not closed");
  } else {
    while (keyEnd < line.size() && isBareKeyChar(line[keyEnd])) ++keyEnd;
    if (keyEnd == at) return broken(line[at] == '[' ? "a table" : "no key");
  }
  out.key = line.substr(at, keyEnd - at);
  at = skipBlanks(line, keyEnd);
  if (at < line.size() && line[at] == '.') return broken("a dotted key");
  if (at == line.size() || line[at] != '=') return broken("no '=' after the key");
  at = skipBlanks(line, at + 1);
  out.kind = Line::Kind::Entry;
  // The value: one token, then nothing but blanks or a comment.
  std::size_t end = at;
  if (at < line.size() && line[at] == '"') {
    end = endOfString(line, at);
    if (end == std::string::npos) end = line.size();
  } else {
    while (end < line.size() && line[end] != ' ' && line[end] != '\t' && line[end] != '#') ++end;
  }
  out.valueText = line.substr(at, end - at);
  std::size_t after = skipBlanks(line, end);
  bool alone = after == line.size() || line[after] == '#';
  bool text = !out.valueText.empty() && out.valueText[0] == '"' && end != at + 1 && line[end - 1] == '"';
  if (alone && !out.valueText.empty() && (text || looksLikeANumber(out.valueText))) out.value = out.valueText;
  if (!alone) out.valueText = line.substr(at);
  return out;
}

// A checked value, or why it was dropped; `changed` says why a value was altered.
struct Checked {
  std::optional<SettingsValue> value;
  std::string problem;
};

const SettingsRule* ruleFor(const SettingsRules& rules, const std::string& key) {
  for (const SettingsRule& rule : rules)
    if (rule.key == key) return &rule;
  return nullptr;
}

Checked checkValue(const toml::node& node, const SettingsRule* rule) {
  if (auto text = node.as_string()) {
    if (rule) return {std::nullopt, "not a number"};
    if (text->get().size() > SettingsStore::kMaxTextBytes)
      return {std::nullopt, "longer than " + std::to_string(SettingsStore::kMaxTextBytes) + " bytes"};
    return {text->get(), {}};
  }
  auto integer = node.as_integer();
  auto floating = node.as_floating_point();
  if (!rule) {
    if (integer) {
      std::int64_t v = integer->get();
      if (v < INT32_MIN || v > INT32_MAX) return {std::nullopt, "too large for a whole number"};
      return {static_cast<int>(v), {}};
    }
    return {static_cast<float>(floating->get()), {}};
  }
  double v = integer ? static_cast<double>(integer->get()) : floating->get();
  if (rule->type == SettingsRule::Type::Int && !integer) return {std::nullopt, "not a whole number"};
  if (std::isnan(v)) return {std::nullopt, "not a number"};
  std::string range = numberText(rule->min) + " to " + numberText(rule->max);
  if (v < rule->min || v > rule->max) {
    if (!rule->clamp) return {std::nullopt, "outside " + range};
    double kept = std::clamp(v, rule->min, rule->max);
    Checked out{static_cast<float>(kept), "outside " + range + "; using " + numberText(kept)};
    if (rule->type == SettingsRule::Type::Int) out.value = static_cast<int>(kept);
    return out;
  }
  if (rule->type == SettingsRule::Type::Int) return {static_cast<int>(v), {}};
  return {static_cast<float>(v), {}};
}

bool startsWith(const std::string& text, const std::string& prefix) { return text.rfind(prefix, 0) == 0; }

// ---- files beside the settings file

std::string hex(std::uint64_t value, int digits) {
  char buffer[24];
  std::snprintf(buffer, sizeof buffer, "%0*llx", digits, static_cast<unsigned long long>(value));
  return buffer;
}

// Where the file really is (through any links), and the stem of the names kept beside it: the
// file's own name, or for a name too long to take a suffix, its start and a hash of the rest.
struct Place {
  std::string real;
  std::string folder;
  std::string stem;  // folder + "/" + name, or a shortened one

  std::string beside(const std::string& suffix) const { return stem + suffix; }
};

// Links are followed only when the link and what it points to belong to the user running the
// game: a link planted by someone else (in a shared folder, say) must not send the game's saves,
// backups and damaged copies onto a file of theirs or of the system. A link to a file not there
// yet may point into a folder of the user's.
std::optional<Place> placeOf(const std::string& path, std::string& error) {
  fs::path at = path;
  const uid_t user = ::geteuid();
  int hops = 0;
  for (;; ++hops) {
    struct stat link {};
    if (::lstat(at.c_str(), &link) != 0 || !S_ISLNK(link.st_mode)) break;
    if (hops == 40) {
      error = "too many levels of links";
      return std::nullopt;
    }
    if (link.st_uid != user) {
      error = clipped(at.string()) + " is a link owned by another user (uid " + std::to_string(link.st_uid) +
              "); it is not followed";
      return std::nullopt;
    }
    std::error_code code;
    fs::path target = fs::read_symlink(at, code);
    if (code) {
      error = code.message();
      return std::nullopt;
    }
    at = target.is_absolute() ? target : at.parent_path() / target;
  }
  if (hops > 0) {
    struct stat target {};
    fs::path folder = at.parent_path().empty() ? fs::path(".") : at.parent_path();
    bool there = ::lstat(at.c_str(), &target) == 0;
    if (!there && ::stat(folder.c_str(), &target) != 0) {
      error = "a link into " + clipped(folder.string()) + ", which is not there";
      return std::nullopt;
    }
    if (target.st_uid != user) {
      error = "a link to " + clipped((there ? at : folder).string()) +
              ", which belongs to another user (uid " + std::to_string(target.st_uid) +
              "); it is not followed";
      return std::nullopt;
    }
  }
  Place place;
  place.real = at.string();
  fs::path folder = at.parent_path();
  place.folder = folder.empty() ? "." : folder.string();
  std::string name = at.filename().string();
  if (name.size() + kSuffixRoom > kNameMax) {
    std::uint64_t hash = 1469598103934665603ull;  // FNV-1a
    for (unsigned char c : name) hash = (hash ^ c) * 1099511628211ull;
    name = name.substr(0, kNameMax - kSuffixRoom - 17) + "~" + hex(hash, 16);
  }
  place.stem = (fs::path(place.folder) / name).string();
  return place;
}

// The advisory locks a save holds, so that copies of the game sharing a file take turns: one on
// the folder, which works whatever lies beside the file, and one on NAME.lock, which older copies
// of the game take. A NAME.lock that is not a usable regular file (a folder, a dangling link, a
// device) is left alone; another user's read-only one is locked through a read-only open. The
// locks are tried until the deadline, or once when it has passed; `hurry` cuts the wait short.
class SaveLock {
 public:
  enum class State { Held, Busy, Unusable };

  SaveLock(const Place& place, std::chrono::steady_clock::time_point deadline,
           const std::function<bool()>& hurry) {
    fileFd_ = openLockFile(place.beside(".lock"));
    folderFd_ = ::open(place.folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fileFd_ < 0 && folderFd_ < 0) {
      state_ = State::Unusable;
      return;
    }
    // Always in this order, so two copies never hold one each while waiting for the other.
    for (int fd : {fileFd_, folderFd_})
      if (fd >= 0 && !take(fd, deadline, hurry)) {
        state_ = State::Busy;
        return;
      }
    state_ = State::Held;
  }
  ~SaveLock() {
    for (int fd : {fileFd_, folderFd_})
      if (fd >= 0) ::close(fd);  // closing lets go of the lock
  }
  SaveLock(const SaveLock&) = delete;
  SaveLock& operator=(const SaveLock&) = delete;
  State state() const { return state_; }
  bool held() const { return state_ == State::Held; }

 private:
  static int openLockFile(const std::string& path) {
    struct stat there {};
    if (::lstat(path.c_str(), &there) == 0 && !S_ISREG(there.st_mode)) return -1;
    const int flags = O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY;
    int fd = ::open(path.c_str(), O_RDWR | flags, 0666);
    if (fd < 0 && errno == EACCES) fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    struct stat opened {};
    if (fd >= 0 && (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode))) {
      ::close(fd);
      fd = -1;
    }
    return fd;
  }
  static bool take(int fd, std::chrono::steady_clock::time_point deadline,
                   const std::function<bool()>& hurry) {
    auto pause = std::chrono::microseconds(200);
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
      if (errno != EWOULDBLOCK && errno != EINTR) return false;
      if (std::chrono::steady_clock::now() >= deadline || (hurry && hurry())) return false;
      std::this_thread::sleep_for(pause);
      pause = std::min(pause * 2, std::chrono::microseconds(10000));
    }
    return true;
  }

  int fileFd_ = -1;
  int folderFd_ = -1;
  State state_ = State::Unusable;
};

// Names in the folder that start with this stem's name and the prefix.
std::vector<std::string> namesBeside(const Place& place, const std::string& prefix) {
  std::vector<std::string> found;
  std::string start = fs::path(place.beside(prefix)).filename().string();
  DIR* dir = ::opendir(place.folder.c_str());
  if (!dir) return found;
  while (dirent* entry = ::readdir(dir))
    if (startsWith(entry->d_name, start)) found.push_back(place.folder + "/" + entry->d_name);
  ::closedir(dir);
  return found;
}

// Temporary files of a save: the stem, ".tmp-" and 14 hex digits (6 of the pid, 8 random).
const std::string kTemporary = ".tmp-";
constexpr std::size_t kTemporaryDigits = 14;

bool isTemporaryName(const Place& place, const std::string& name) {
  std::string digits = name.substr(place.beside(kTemporary).size());
  return digits.size() == kTemporaryDigits &&
         digits.find_first_not_of("0123456789abcdef") == std::string::npos;
}

std::uint64_t uniqueNumber() {
  static std::mt19937_64 random(
      std::random_device{}() ^
      static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
  return random();
}

// Writes `text` to a new file beside the place and renames it to `target`. The new file is made
// exclusively (never through a link, never an existing file), flushed to the disk before the
// rename, and given `mode`. `cut` stops the write after that many bytes, as a crash would.
std::string replaceWhole(const Place& place, const std::string& target, const std::string& text,
                         unsigned mode, std::optional<std::size_t> cut = std::nullopt) {
  std::string temporary;
  int fd = -1;
  for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
    temporary = place.beside(kTemporary + hex(static_cast<std::uint64_t>(::getpid()) & 0xffffff, 6) +
                             hex(uniqueNumber() & 0xffffffffull, 8));
    fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0 && errno != EEXIST) return std::strerror(errno);
  }
  if (fd < 0) return "no free temporary name";
  std::size_t length = cut ? std::min(*cut, text.size()) : text.size();
  std::size_t done = 0;
  std::string error;
  while (done < length && error.empty()) {
    ssize_t n = ::write(fd, text.data() + done, length - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0)
      error = std::strerror(errno);
    else
      done += static_cast<std::size_t>(n);
  }
  if (cut) {
    ::close(fd);  // as if the game died here: the partial file stays, to be cleared later
    return "stopped after " + std::to_string(done) + " bytes";
  }
  if (error.empty() && ::fchmod(fd, mode) != 0) error = std::strerror(errno);
  if (error.empty() && ::fsync(fd) != 0) error = std::strerror(errno);
  if (::close(fd) != 0 && error.empty()) error = std::strerror(errno);
  if (error.empty() && ::rename(temporary.c_str(), target.c_str()) != 0) error = std::strerror(errno);
  if (!error.empty()) ::unlink(temporary.c_str());
  return error;
}

// What is at a name beside the file, without following a link: nothing, a regular file, or
// something else (a folder, a link, a device), which a save never replaces.
enum class Beside { Nothing, File, Other };
Beside whatIsAt(const std::string& path) {
  struct stat there {};
  if (::lstat(path.c_str(), &there) != 0) return Beside::Nothing;
  return S_ISREG(there.st_mode) ? Beside::File : Beside::Other;
}

void syncFolder(const std::string& folder) {
  int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);  // some file systems cannot; the rename is then as safe as they make it
  ::close(fd);
}

unsigned newFileMode() {
  mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

// Moves a damaged file aside under the next free number; drops the oldest beyond the few kept.
// Only numbers of up to nine digits are ours: a planted NAME.corrupt-99999999999 is left alone
// and does not push the numbering out of range. The new name, or empty when it could not be
// moved (then `error` says why).
std::string moveAside(const Place& place, std::string& error) {
  const std::string prefix = ".corrupt-";
  constexpr long long kLargest = 999999999;
  std::vector<std::pair<long long, std::string>> copies;
  for (const std::string& name : namesBeside(place, prefix)) {
    std::string number = name.substr(place.beside(prefix).size());
    long long n = 0;
    auto [end, code] = std::from_chars(number.data(), number.data() + number.size(), n);
    if (code == std::errc() && end == number.data() + number.size() && n > 0 && n <= kLargest)
      copies.emplace_back(n, name);
  }
  std::sort(copies.begin(), copies.end());
  long long next = copies.empty() ? 1 : copies.back().first + 1;
  std::string aside = place.beside(prefix + std::to_string(next));
  // Never over something already there (rename would replace it).
  while (whatIsAt(aside) != Beside::Nothing) aside = place.beside(prefix + std::to_string(++next));
  if (::rename(place.real.c_str(), aside.c_str()) != 0) {
    error = std::strerror(errno);
    return {};
  }
  copies.emplace_back(next, aside);
  for (std::size_t i = 0; i + SettingsStore::kDamagedCopiesKept < copies.size(); ++i)
    ::unlink(copies[i].second.c_str());
  return aside;
}

// The values of the backup beside the place, when it is there and whole.
std::optional<SettingsValues> readBackup(const Place& place, const SettingsRules& rules) {
  FileText backup = readRegularFile(place.beside(".bak"), SettingsStore::kMaxFileBytes);
  if (!backup.read()) return std::nullopt;
  SettingsText contents = SettingsStore::parse(backup.text, rules);
  if (!contents.damage.empty()) return std::nullopt;
  return std::move(contents.values);
}

}  // namespace

// ---- the store

SettingsStore::SettingsStore() = default;

SettingsStore::SettingsStore(std::string path, std::function<void(const std::string&)> warn,
                             SettingsRules rules)
    : path_(std::move(path)), warn_(std::move(warn)), rules_(std::move(rules)) {
  if (!path_.empty()) load();
}

void SettingsStore::warn(const std::string& message) {
  if (warn_)
    warn_(message);
  else
    std::cerr << "warning: " << message << "\n";
}

int SettingsStore::getInt(const std::string& key, int defaultValue) const {
  auto found = values_.find(key);
  if (found == values_.end()) return defaultValue;
  if (auto* value = std::get_if<int>(&found->second)) return *value;
  return defaultValue;
}

float SettingsStore::getFloat(const std::string& key, float defaultValue) const {
  auto found = values_.find(key);
  if (found == values_.end()) return defaultValue;
  if (auto* value = std::get_if<float>(&found->second)) return *value;
  return defaultValue;
}

void SettingsStore::setInt(const std::string& key, int value) {
  values_[key] = value;
  written_.insert(key);
  deleted_.erase(key);
}

void SettingsStore::setFloat(const std::string& key, float value) {
  values_[key] = value;
  written_.insert(key);
  deleted_.erase(key);
}

std::string SettingsStore::getString(const std::string& key, const std::string& defaultValue) const {
  auto found = values_.find(key);
  if (found == values_.end()) return defaultValue;
  if (auto* value = std::get_if<std::string>(&found->second)) return *value;
  return defaultValue;
}

void SettingsStore::setString(const std::string& key, std::string value) {
  values_[key] = std::move(value);
  written_.insert(key);
  deleted_.erase(key);
}

void SettingsStore::deleteKey(const std::string& key) {
  values_.erase(key);
  written_.erase(key);
  deleted_.insert(key);
}

std::string SettingsStore::serialise() const { return serialise(values_); }

std::string SettingsStore::serialise(const SettingsValues& values) {
  std::string text = kHeader + "\n";
  for (const auto& [key, value] : values) {
    text += quoted(key) + " = ";
    if (auto* i = std::get_if<int>(&value))
      text += std::to_string(*i);
    else if (auto* f = std::get_if<float>(&value))
      text += floatText(*f);
    else
      text += quoted(std::get<std::string>(value));
    text += "\n";
  }
  return text + kEnd + "\n";
}

SettingsText SettingsStore::parse(const std::string& text, const SettingsRules& rules) {
  SettingsText out;
  if (text.find_first_not_of(" \t\r\n") == std::string::npos) {
    out.damage = "it is empty";
    return out;
  }
  // A file cut inside its first line: the start of the header and nothing else.
  const std::string firstLine = kHeader + "\n";
  if (text.size() < firstLine.size() && startsWith(firstLine, text)) {
    out.damage = "it was cut short inside its first line";
    return out;
  }
  bool ours = startsWith(text, firstLine) || startsWith(text, kHeader + "\r\n");
  bool ended = false;
  std::size_t lineNumber = 0;
  std::set<std::string> seen;  // keys met so far, kept or dropped
  for (std::size_t start = 0; start < text.size();) {
    std::size_t end = std::min(text.find('\n', start), text.size());
    std::string raw = text.substr(start, end - start);
    start = end + 1;
    ++lineNumber;
    Line line = scanLine(raw);
    if (line.kind == Line::Kind::Broken) {
      out.damage = "line " + std::to_string(lineNumber) + " holds " + line.broken;
      out.values.clear();
      return out;
    }
    if (line.kind == Line::Kind::Blank) {
      if (!raw.empty() && raw.back() == '\r') raw.pop_back();
      ended = ended || raw == kEnd;
      continue;
    }
    auto drop = [&](const std::string& why) {
      out.problems.push_back(clipped(line.key, 64) + " = " + clipped(line.valueText, 32) +
                             " dropped: " + why);
    };
    if (line.value.empty()) {
      drop("not a number");
      continue;
    }
    toml::table table;
    try {
      table = toml::parse(line.key + " = " + line.value);
    } catch (const toml::parse_error&) {
      drop("not a number");
      continue;
    }
    auto [key, node] = *table.begin();
    std::string name(key.str());
    if (out.values.count(name) || seen.count(name)) {  // a key may appear once; the first stays
      drop("the key is there twice; the first value is kept");
      continue;
    }
    seen.insert(name);
    if (!node.is_integer() && !node.is_floating_point() && !node.is_string()) {
      drop("not a number");
      continue;
    }
    Checked checked = checkValue(node, ruleFor(rules, name));
    if (!checked.value) {
      drop(checked.problem);
      continue;
    }
    if (!checked.problem.empty())
      out.problems.push_back(clipped(line.key, 64) + " = " + clipped(line.valueText, 32) + " is " +
                             checked.problem);
    out.values[name] = *checked.value;
  }
  if (ours && !ended) {
    out.damage = "it was cut short (no \"" + kEnd + "\" line)";
    out.values.clear();
  }
  return out;
}

// What the file on disk holds, read with the size cap and checked.
struct SettingsStore::Disk {
  enum class State { Missing, Good, Damaged, Untouchable } state = State::Missing;
  Place place;
  SettingsText contents;  // Good: the values (and any dropped); Damaged: the damage
  std::string text;
  unsigned mode = 0;
  std::string why;  // Damaged or Untouchable, for a message
};

SettingsStore::Disk SettingsStore::readDisk(bool underLock) {
  Disk disk;
  std::string error;
  auto place = placeOf(path_, error);
  if (!place) {
    disk.state = Disk::State::Untouchable;
    disk.why = error;
    return disk;
  }
  disk.place = *place;
  if (underLock)  // no save is under way, so any temporary file is left from one cut short
    for (const std::string& stale : namesBeside(disk.place, kTemporary))
      if (isTemporaryName(disk.place, stale) && whatIsAt(stale) == Beside::File) ::unlink(stale.c_str());
  FileText file = readRegularFile(disk.place.real, kMaxFileBytes);
  switch (file.status) {
    case FileText::Status::Missing:
      return disk;
    case FileText::Status::Unreadable:
    case FileText::Status::NotRegular:
      disk.state = Disk::State::Untouchable;
      disk.why = file.problem(kMaxFileBytes);
      return disk;
    case FileText::Status::TooLarge:
      disk.state = Disk::State::Damaged;
      disk.why = "it is " + file.problem(kMaxFileBytes);
      return disk;
    case FileText::Status::Read:
      break;
  }
  disk.text = std::move(file.text);
  disk.mode = file.mode;
  disk.contents = parse(disk.text, rules_);
  disk.state = disk.contents.damage.empty() ? Disk::State::Good : Disk::State::Damaged;
  disk.why = disk.contents.damage;
  return disk;
}

void SettingsStore::load() {
  const std::string name = "settings file " + clipped(path_);
  // Files are only ever replaced whole, so a read needs no lock; only a damaged or missing file
  // that the backup stands in for is looked at again under the lock, since the backup is written
  // back in its place (another copy may be doing the same).
  Disk disk = readDisk(false);
  auto recovering = [&] {
    return disk.state == Disk::State::Damaged ||
           (disk.state == Disk::State::Missing && whatIsAt(disk.place.beside(".bak")) == Beside::File);
  };
  // Asked once: another copy may write the backup at any moment, and a second look that found it
  // would go on to the write-back without the lock.
  const bool recover = recovering();
  std::optional<SaveLock> lock;
  if (recover) {
    lock.emplace(disk.place, std::chrono::steady_clock::now() + kLockWait, std::function<bool()>{});
    disk = readDisk(lock->held());
  }
  switch (disk.state) {
    case Disk::State::Missing:
      if (recover && recovering()) break;
      return;
    case Disk::State::Untouchable:
      warn(name + " cannot be read (" + disk.why +
           "); it is left as it is and settings last for this run only");
      warnedTrouble_ = true;
      return;
    case Disk::State::Good: {
      values_ = std::move(disk.contents.values);
      const auto& problems = disk.contents.problems;
      for (std::size_t i = 0; i < problems.size() && i < kProblemsListed; ++i)
        warn(name + ": " + problems[i]);
      if (problems.size() > kProblemsListed)
        warn(name + ": " + std::to_string(problems.size() - kProblemsListed) +
             " more values dropped or changed");
      return;
    }
    case Disk::State::Damaged:
      break;
  }
  std::string message;
  bool inPlace = disk.state == Disk::State::Missing;  // nothing in the way of the backup's values
  if (disk.state == Disk::State::Damaged) {
    message = name + " is damaged (" + disk.why + ")";
    const bool held = lock && lock->held();
    std::string error = held ? "" : "another copy of the game holds its lock";
    std::string aside = held ? moveAside(disk.place, error) : "";
    if (aside.empty()) {
      message += " and could not be moved aside (" + error + "); it is left as it is";
      warnedTrouble_ = true;
    } else {
      message += "; moved it to " + aside;
      inPlace = true;
    }
  } else {
    message = name + " is missing";
  }
  auto backup = readBackup(disk.place, rules_);
  if (backup) {
    values_ = std::move(*backup);
    message += " and read the backup " + disk.place.beside(".bak");
    // Written back at once: a run that saves nothing (or is killed) must not leave the next start
    // on the defaults, whose first save would replace the good backup.
    if (inPlace && lock && lock->held()) {
      std::string text = serialise(values_);
      std::string error = text.size() > kMaxFileBytes ? "too large" : "";
      if (error.empty())
        error = replaceWhole(disk.place, disk.place.real, text, disk.mode ? disk.mode : newFileMode());
      if (error.empty()) {
        syncFolder(disk.place.folder);
        message += ", which is written back in its place";
      } else {
        message += " (it could not be written back: " + error + "; the backup stays until a save succeeds)";
      }
    }
  } else {
    message += " and started from the defaults";
  }
  if (disk.state == Disk::State::Damaged && !inPlace) message += "; settings last for this run only";
  warn(message);
}

bool SettingsStore::fail(const std::string& why) {
  if (!warnedTrouble_)
    warn("cannot save settings to " + clipped(path_) + " (" + why + "); keeping them in memory");
  warnedTrouble_ = true;
  return false;
}

void SettingsStore::reload() {
  if (path_.empty()) return;
  Disk disk = readDisk(false);
  if (disk.state != Disk::State::Good) return;
  for (const auto& [key, there] : disk.contents.values) {
    if (written_.count(key) || deleted_.count(key)) continue;
    auto mine = values_.find(key);
    const SettingsRule* rule = ruleFor(rules_, key);
    bool highest = rule && rule->merge == SettingsRule::Merge::Highest;
    if (mine != values_.end() && highest && std::holds_alternative<int>(mine->second) &&
        std::holds_alternative<int>(there))
      mine->second = std::max(std::get<int>(mine->second), std::get<int>(there));
    else
      values_[key] = there;
  }
}

std::string SettingsStore::refusedPath(const std::string& path) {
  std::string error;
  return placeOf(path, error) ? std::string() : error;
}

bool SettingsStore::save() { return saveBy(std::chrono::steady_clock::now(), {}, false); }

bool SettingsStore::saveWaiting(std::chrono::milliseconds wait, const std::function<bool()>& hurry) {
  return saveBy(std::chrono::steady_clock::now() + wait, hurry, true);
}

void SettingsStore::retryPendingSave() {
  if (!pending_ || std::chrono::steady_clock::now() - lastTry_ < kRetryEvery) return;
  save();
}

bool SettingsStore::saveBy(std::chrono::steady_clock::time_point deadline, const std::function<bool()>& hurry,
                           bool last) {
  if (path_.empty()) {
    written_.clear();
    deleted_.clear();
    return true;
  }
  if (!dirty()) {
    pending_ = false;
    return true;
  }

  if (outsideLockHeld_ && !outsideLockHeld_()) {
    pending_ = true;
    lastTry_ = std::chrono::steady_clock::now();
    if (askOutsideLock_) askOutsideLock_();
    return false;
  }
  std::string error;
  auto place = placeOf(path_, error);
  if (!place) return fail(error);
  // Not even a lock file beside a device, a FIFO or a folder.
  if (FileText there = readRegularFile(place->real, kMaxFileBytes);
      there.status == FileText::Status::NotRegular)
    return fail(there.problem(kMaxFileBytes) + "; it is left as it is");
  std::error_code code;
  fs::create_directories(place->folder, code);
  // Never written without the lock. While another copy holds it (or one stopped while holding
  // it), a save from a frame keeps the change and is tried again later, never stalling the game.
  SaveLock lock(*place, deadline, hurry);
  lastTry_ = std::chrono::steady_clock::now();
  if (lock.state() == SaveLock::State::Unusable)
    return fail("no lock can be taken in " + clipped(place->folder));
  if (lock.state() == SaveLock::State::Busy) {
    pending_ = true;
    return last ? fail("another copy of the game holds the lock on it") : false;
  }
  pending_ = false;
  Disk disk = readDisk(true);

  // What is on disk now, other copies' saves included, is the base of the merge.
  SettingsValues base = values_;
  switch (disk.state) {
    case Disk::State::Untouchable:
      return fail(disk.why + "; the file is left as it is");
    case Disk::State::Missing:
      if (auto backup = readBackup(disk.place, rules_)) base = std::move(*backup);
      break;
    case Disk::State::Good:
      base = disk.contents.values;
      break;
    case Disk::State::Damaged: {
      std::string aside = moveAside(disk.place, error);
      if (aside.empty()) return fail("the file there is damaged and could not be moved aside: " + error);
      warn("settings file " + clipped(path_) + " was damaged (" + disk.why + "); moved it to " + aside);
      if (auto backup = readBackup(disk.place, rules_)) base = std::move(*backup);
      break;
    }
  }
  SettingsValues merged = base;
  for (const auto& [key, mine] : values_) {
    auto there = merged.find(key);
    const SettingsRule* rule = ruleFor(rules_, key);
    bool highest = rule && rule->merge == SettingsRule::Merge::Highest;
    if (there == merged.end()) {
      merged[key] = mine;  // nothing there: keep what this copy knows
    } else if (highest && std::holds_alternative<int>(mine) && std::holds_alternative<int>(there->second)) {
      there->second = std::max(std::get<int>(mine), std::get<int>(there->second));
    } else if (written_.count(key)) {
      there->second = mine;
    }
  }
  for (const std::string& key : deleted_) merged.erase(key);

  std::string text = serialise(merged);
  // The reader refuses larger files, so none is written: the old file stays whole.
  if (text.size() > kMaxFileBytes)
    return fail("they would take " + std::to_string(text.size()) + " bytes, more than the " +
                std::to_string(kMaxFileBytes / 1024) +
                " KiB a settings file may hold; the file is kept as it was");
  if (disk.state != Disk::State::Good || text != disk.text || failAfter_) {
    unsigned mode = disk.state == Disk::State::Good ? disk.mode : newFileMode();
    std::optional<std::size_t> cut = std::exchange(failAfter_, std::nullopt);
    std::string written = replaceWhole(disk.place, disk.place.real, text, mode, cut);
    if (cut) return false;
    if (!written.empty()) return fail(written);
    // The backup follows the new file, so a file damaged later loses nothing saved before. Only a
    // regular file (or nothing) is replaced by it: a device or a link planted there stays.
    const std::string backup = disk.place.beside(".bak");
    if (whatIsAt(backup) == Beside::Other) {
      if (!warnedBackup_)
        warn(clipped(backup) + " is not a regular file; it is left as it is and no backup is kept");
      warnedBackup_ = true;
    } else {
      replaceWhole(disk.place, backup, text, mode);
    }
    syncFolder(disk.place.folder);
  }
  values_ = std::move(merged);
  written_.clear();
  deleted_.clear();
  warnedTrouble_ = false;
  return true;
}
