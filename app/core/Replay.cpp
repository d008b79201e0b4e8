/*
 * Turns a recorded run into a compact byte string with a checksum and back, and moves its start
 * and inputs between a World and the recording. encodeReplay and decodeReplay handle the same
 * fields in the same order through Writer and Reader, so a change to one needs its match in the
 * other. Frames are stored as differences against a FrameContext that both sides update in step,
 * which means they can be read only from the first one onward. saveReplay and loadReplay add the
 * file handling. For playback, restoreStart sets up the world and feedRecorded then hands it the
 * inputs one by one. Unreadable data is reported by throwing ReplayError.
 */
#include "app/core/Replay.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <variant>

#include "engine/Files.h"
#include "names/Actions.h"

namespace {

constexpr char kMagic[] = "SKYSHELL-REPLAY";  // 15 bytes, then the format number
// Leaves out the terminating zero, which is not written to the file.
constexpr std::size_t kMagicBytes = sizeof(kMagic) - 1;
// 1: no tuning kept (read still: such a replay plays on the files of the run); 2: the tuning kept;
// 3: the screen's insets (they move the touch controls) in the start and as inputs.
constexpr std::uint64_t kFormat = 3;
constexpr std::uint64_t kOldestFormat = 1;
// Must match the 8 bytes that encodeReplay appends as its last step.
constexpr std::size_t kChecksumBytes = 8;

// 64-bit FNV-1a: xor a byte in, then multiply. The cast to unsigned char matters where char is
// signed, since a byte of 0x80 or more would otherwise be sign-extended and flip the upper bits of
// the hash.
std::uint64_t fnv1a(const char* data, std::size_t size) {
  std::uint64_t hash = 0xcbf29ce484222325ull;
  for (std::size_t i = 0; i < size; ++i)
    hash = (hash ^ static_cast<unsigned char>(data[i])) * 0x100000001b3ull;
  return hash;
}

// Copies the exact bit pattern, so a float survives the round trip unchanged, negative zero
// included. memcpy is the defined way to do this; a pointer cast would break the aliasing rules.
std::uint32_t floatBits(float f) {
  std::uint32_t bits = 0;
  std::memcpy(&bits, &f, sizeof bits);
  return bits;
}

float bitsFloat(std::uint32_t bits) {
  float f = 0.0f;
  std::memcpy(&f, &bits, sizeof f);
  return f;
}

// Folds the sign into the lowest bit so that small negative numbers stay short as varints: 0, -1,
// 1, -2 become 0, 1, 2, 3. For a negative v, v >> 63 is all ones and flips the shifted bits.
std::uint64_t zigzag(std::int64_t v) {
  return (static_cast<std::uint64_t>(v) << 1) ^ static_cast<std::uint64_t>(v >> 63);
}
// The reverse of zigzag: 3 gives 1 ^ -1, which is -2.
std::int64_t unzigzag(std::uint64_t v) {
  return static_cast<std::int64_t>(v >> 1) ^ -static_cast<std::int64_t>(v & 1);
}

// Appends values to a growing string. Numbers are taken apart with shifts and written low byte
// first, so the bytes do not depend on the byte order of the machine.
class Writer {
 public:
  void byte(std::uint8_t b) { out_.push_back(static_cast<char>(b)); }
  // Seven bits a byte, lowest group first, with the top bit set while more follow. 300 becomes
  // 0xAC 0x02: the low seven bits 0x2C with the top bit set, then 300 >> 7 = 2.
  void varint(std::uint64_t v) {
    while (v >= 0x80) {
      byte(static_cast<std::uint8_t>(v | 0x80));
      v >>= 7;
    }
    byte(static_cast<std::uint8_t>(v));
  }
  void fixed(std::uint64_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) byte(static_cast<std::uint8_t>(v >> (8 * i)));
  }
  void f32(float f) { fixed(floatBits(f), 4); }
  void f64(double d) {
    std::uint64_t bits = 0;
    std::memcpy(&bits, &d, sizeof bits);
    fixed(bits, 8);
  }
  // The length goes first, so the text may hold any byte, zero included.
  void text(const std::string& s) {
    varint(s.size());
    out_ += s;
  }
  // Gives direct access to the buffer: encodeReplay uses it to set the magic, hash what is written
  // and move the result out.
  std::string& bytes() { return out_; }

 private:
  std::string out_;
};

// Reads back what Writer wrote. It keeps a reference, so the string must outlive it, and it stops
// at end_, which decodeReplay places before the checksum. at_ never passes end_, because byte()
// and count() check before anything moves it.
class Reader {
 public:
  Reader(const std::string& bytes, std::size_t end) : bytes_(bytes), end_(end) {}
  std::uint8_t byte() {
    if (at_ >= end_) damaged("it ends in the middle of a record");
    return static_cast<std::uint8_t>(bytes_[at_++]);
  }
  std::uint64_t varint() {
    std::uint64_t v = 0;
    // Ten groups, at shifts 0 to 63, are enough for 64 bits. If the tenth byte still announces
    // another one, the loop ends and the number is refused.
    for (int shift = 0; shift < 64; shift += 7) {
      const std::uint8_t b = byte();
      v |= static_cast<std::uint64_t>(b & 0x7f) << shift;
      if (!(b & 0x80)) return v;
    }
    damaged("a number runs past 64 bits");
  }
  std::uint64_t fixed(int bytes) {
    std::uint64_t v = 0;
    for (int i = 0; i < bytes; ++i) v |= static_cast<std::uint64_t>(byte()) << (8 * i);
    return v;
  }
  float f32() { return bitsFloat(static_cast<std::uint32_t>(fixed(4))); }
  double f64() {
    const std::uint64_t bits = fixed(8);
    double d = 0.0;
    std::memcpy(&d, &bits, sizeof d);
    return d;
  }
  // A count of things that take at least one byte each: never more than the bytes left.
  std::size_t count() {
    const std::uint64_t n = varint();
    // Refusing the count here keeps a damaged number from causing a huge reserve or a very long
    // loop in the callers. The subtraction cannot wrap, as at_ is at most end_.
    if (n > end_ - at_) damaged("a count is larger than the file");
    return static_cast<std::size_t>(n);
  }
  std::string text() {
    const std::size_t n = count();
    std::string s = bytes_.substr(at_, n);
    at_ += n;
    return s;
  }
  // The limit itself is excluded. It must be small enough for int, since the value is cast after
  // the test.
  int boundedInt(std::uint64_t limit, const char* what) {
    const std::uint64_t v = varint();
    if (v >= limit) damaged(what);
    return static_cast<int>(v);
  }
  bool done() const { return at_ == end_; }
  // Static, because readValues and readInput call it without an object. [[noreturn]] is what lets
  // varint() end without a return value.
  [[noreturn]] static void damaged(const std::string& why) { throw ReplayError("damaged replay: " + why); }

 private:
  const std::string& bytes_;
  std::size_t end_;
  std::size_t at_ = 0;
};

// Sits just above the four bits that hold the kind in an input's head byte.
constexpr std::uint8_t kDown = 0x10;
// Counts on ScreenInsets being the last kind. The kinds' numbers are stored in files, so a new
// kind has to go at the end, where this line must then name it, and no more than 16 fit in the
// four bits.
constexpr int kKinds = static_cast<int>(FedInput::Kind::ScreenInsets) + 1;

// Stores the indices of the held entries and not the whole table: with 3 and 7 held it writes 2,
// 3, 7.
void writeHeld(Writer& w, const std::vector<std::uint8_t>& held) {
  std::vector<std::size_t> down;
  for (std::size_t i = 0; i < held.size(); ++i)
    if (held[i]) down.push_back(i);
  w.varint(down.size());
  for (std::size_t i : down) w.varint(i);
}

// The table's size comes from the caller and not from the file, so an index beyond this program's
// own table is refused.
std::vector<std::uint8_t> readHeld(Reader& r, std::size_t size) {
  std::vector<std::uint8_t> held(size, 0);
  for (std::size_t n = r.count(); n > 0; --n)
    held[static_cast<std::size_t>(r.boundedInt(size, "a held key out of range"))] = 1;
  return held;
}

// A std::map is walked in key order, so equal axes give equal bytes.
void writeAxes(Writer& w, const std::map<std::string, float>& axes) {
  w.varint(axes.size());
  for (const auto& [name, value] : axes) {
    w.text(name);
    w.f32(value);
  }
}

std::map<std::string, float> readAxes(Reader& r) {
  std::map<std::string, float> axes;
  for (std::size_t n = r.count(); n > 0; --n) {
    // The name is read in its own statement because an assignment evaluates its right side first:
    // axes[r.text()] = r.f32() would read the value before the name.
    std::string name = r.text();
    axes[name] = r.f32();
  }
  return axes;
}

// Numbers only: a recording keeps the control choices by number (see captureStart).
void writeValues(Writer& w, const SettingsValues& values) {
  // Strings are skipped below, so the count written in front has to be that of the numbers.
  // values.size() would make readValues run on into the next field.
  std::size_t numbers = 0;
  for (const auto& [key, value] : values) numbers += std::holds_alternative<std::string>(value) ? 0 : 1;
  w.varint(numbers);
  for (const auto& [key, value] : values) {
    if (const int* i = std::get_if<int>(&value)) {
      w.text(key);
      // The type byte, 0 for int and 1 for float, is what readValues branches on.
      w.byte(0);
      w.varint(zigzag(*i));
    } else if (const float* f = std::get_if<float>(&value)) {
      w.text(key);
      w.byte(1);
      w.f32(*f);
    }
  }
}

SettingsValues readValues(Reader& r) {
  SettingsValues values;
  for (std::size_t n = r.count(); n > 0; --n) {
    std::string key = r.text();
    const std::uint8_t type = r.byte();
    if (type == 0) {
      const std::int64_t v = unzigzag(r.varint());
      // Checked while still 64 bits wide, as the cast to int would hide an overflow.
      if (v < INT32_MIN || v > INT32_MAX) Reader::damaged("a setting out of range");
      values[key] = static_cast<int>(v);
    } else if (type == 1) {
      values[key] = r.f32();
    } else {
      Reader::damaged("a setting of no known type");
    }
  }
  return values;
}

// The held state is kept as the input class keeps it; a replay of another key table is refused.
constexpr std::size_t kKeyCount = static_cast<std::size_t>(Key::Count);
constexpr std::size_t kMouseButtons = 3;

// What the frames are written against: each pointer's last point, the axis names met so far.
struct FrameContext {
  // A pointer seen for the first time starts from bits 0, 0. Its entry stays after PointerUp, so a
  // reused id goes on from its last point, in the writer and the reader alike.
  std::map<int, std::pair<std::uint32_t, std::uint32_t>> lastPoint;
  std::vector<std::string> axisNames;
  // Starts at 0 on both sides, so a first frame with a delta of exactly 0 needs no stored delta.
  float lastDelta = 0.0f;
};

// Writes a head byte with the kind and the down flag, then only the fields that this kind uses.
// readInput must take them back in the same order and make the same changes to the context.
void writeInput(Writer& w, FrameContext& context, const FedInput& input) {
  w.byte(static_cast<std::uint8_t>(static_cast<int>(input.kind) | (input.down ? kDown : 0)));
  switch (input.kind) {
    case FedInput::Kind::Key:
    case FedInput::Kind::Typed:
    case FedInput::Kind::MouseButton:
    case FedInput::Kind::Click:
      w.varint(static_cast<std::uint64_t>(input.code));
      break;
    case FedInput::Kind::Axis: {
      auto& names = context.axisNames;
      const auto at = std::find(names.begin(), names.end(), input.axis);
      // For a name not met before, the index equals the size of the list, which tells the reader
      // that the text follows. The first use of "Horizontal" might write 0 and the name; later
      // uses write just 0.
      w.varint(static_cast<std::uint64_t>(at - names.begin()));
      if (at == names.end()) {
        w.text(input.axis);
        names.push_back(input.axis);
      }
      w.f32(input.x);
      break;
    }
    case FedInput::Kind::ReleaseAll:
      break;
    case FedInput::Kind::PointerDown:
    case FedInput::Kind::PointerMove:
    case FedInput::Kind::PointerUp: {
      w.varint(zigzag(input.code));
      auto& last = context.lastPoint[input.code];
      const std::uint32_t x = floatBits(input.x), y = floatBits(input.y);
      // The xor with the previous bits is 0 for a coordinate that did not change, which takes one
      // byte, and small when only the low bits differ.
      w.varint(x ^ last.first);
      w.varint(y ^ last.second);
      last = {x, y};
      break;
    }
    case FedInput::Kind::ScreenAspect:
      w.f32(input.x);
      break;
    case FedInput::Kind::ScreenInsets:
      for (float f : {input.x, input.y, input.z, input.w}) w.f32(f);
      break;
  }
}

FedInput readInput(Reader& r, FrameContext& context) {
  const std::uint8_t head = r.byte();
  // Refuses unknown kinds and stray high bits before the number is cast to the enum, so the switch
  // below meets only kinds it handles.
  if ((head & ~(kDown | 0x0f)) != 0 || (head & 0x0f) >= kKinds) Reader::damaged("an input of no known kind");
  FedInput input;
  input.kind = static_cast<FedInput::Kind>(head & 0x0f);
  input.down = (head & kDown) != 0;
  switch (input.kind) {
    case FedInput::Kind::Key:
    case FedInput::Kind::Typed:
      input.code = r.boundedInt(kKeyCount, "a key out of range");
      break;
    case FedInput::Kind::MouseButton:
      input.code = r.boundedInt(kMouseButtons, "a mouse button out of range");
      break;
    case FedInput::Kind::Click:
      // The number of objects isn't known while decoding, so this is just a broad limit;
      // feedRecorded checks the index against the world's objects.
      input.code = r.boundedInt(1u << 30, "a clicked object out of range");
      break;
    case FedInput::Kind::Axis: {
      auto& names = context.axisNames;
      // One more than the names known so far is allowed, because that index introduces a new name.
      const int index = r.boundedInt(names.size() + 1, "an axis name out of range");
      if (static_cast<std::size_t>(index) == names.size()) names.push_back(r.text());
      input.axis = names[static_cast<std::size_t>(index)];
      input.x = r.f32();
      break;
    }
    case FedInput::Kind::ReleaseAll:
      break;
    case FedInput::Kind::PointerDown:
    case FedInput::Kind::PointerMove:
    case FedInput::Kind::PointerUp: {
      const std::int64_t id = unzigzag(r.varint());
      if (id < -(1 << 30) || id > (1 << 30)) Reader::damaged("a pointer id out of range");
      input.code = static_cast<int>(id);
      auto& last = context.lastPoint[input.code];
      // The stored points have 32 bits, so a longer varint leaves its upper bits set after the
      // xor, and the next line refuses it. x is read before y, as written.
      const std::uint64_t x = r.varint() ^ last.first, y = r.varint() ^ last.second;
      if (x > UINT32_MAX || y > UINT32_MAX) Reader::damaged("a point out of range");
      last = {static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y)};
      input.x = bitsFloat(last.first);
      input.y = bitsFloat(last.second);
      break;
    }
    case FedInput::Kind::ScreenAspect:
      input.x = r.f32();
      break;
    case FedInput::Kind::ScreenInsets:
      for (float* f : {&input.x, &input.y, &input.z, &input.w}) *f = r.f32();
      break;
  }
  return input;
}

}  // namespace

// Limits each delta to between 0 and Clock::kMaxDelta before adding it, so a negative one counts
// as 0. Deltas that are not finite are left out, since a single NaN would spoil the sum.
double Replay::seconds() const {
  double total = 0.0;
  for (const ReplayFrame& frame : frames)
    if (std::isfinite(frame.delta)) total += std::clamp(frame.delta, 0.0f, Clock::kMaxDelta);
  return total;
}

std::string Replay::mode() const {
  if (start.sceneIndex == 1) return "combat";
  if (start.sceneIndex == 2) return "race";
  return start.scene;
}

// The order of these writes is the file format. A new field needs a higher kFormat and a test of
// the format in decodeReplay, as the insets and the tuning have, or older files would be misread
// from that point on.
std::string encodeReplay(const Replay& replay) {
  Writer w;
  // Replaces the whole buffer, so it has to come before the other writes.
  w.bytes() = kMagic;
  w.varint(kFormat);
  w.text(replay.gameVersion);
  w.byte(replay.build == BuildKind::Touch ? 0 : 1);
  w.varint(replay.seed);
  w.byte(replay.autopilot ? 1 : 0);

  const ReplayStart& start = replay.start;
  w.text(start.scene);
  w.varint(zigzag(start.sceneIndex));
  for (std::uint64_t word : start.random) w.fixed(word, 8);
  w.f64(start.clock.time);
  w.f64(start.clock.unscaledTime);
  w.varint(start.clock.frames);
  w.f32(start.clock.timeScale);
  writeHeld(w, start.input.keys);
  writeHeld(w, start.input.mouse);
  writeHeld(w, start.input.typed);
  writeAxes(w, start.input.analog);
  writeAxes(w, start.input.smoothed);
  w.f32(start.canvasSize.x);
  w.f32(start.canvasSize.y);
  w.byte(start.insets ? 1 : 0);
  if (start.insets)
    for (float f : {start.insets->left, start.insets->right, start.insets->top, start.insets->bottom})
      w.f32(f);
  writeValues(w, start.settings);
  writeValues(w, start.controls);
  w.varint(replay.tuning.size());
  for (const auto& [name, text] : replay.tuning) {
    w.text(name);
    w.text(text);
  }

  w.varint(replay.claim.frames);
  w.varint(zigzag(replay.claim.score));
  w.fixed(replay.claim.stateHash, 8);

  w.varint(replay.frames.size());
  FrameContext context;
  for (const ReplayFrame& frame : replay.frames) {
    // One byte: bit 0 a new delta follows, the rest the number of inputs (127: more follow).
    const bool newDelta = floatBits(frame.delta) != floatBits(context.lastDelta);
    const std::size_t n = frame.inputs.size();
    // Three inputs and a new delta give 1 | 3 << 1 = 7. With 130 inputs and the old delta the byte
    // is 254, followed by 130 - 127 = 3.
    w.byte(static_cast<std::uint8_t>((newDelta ? 1 : 0) | (std::min<std::size_t>(n, 127) << 1)));
    // Exactly 127 inputs must still write a 0 here, because the reader expects a further number
    // whenever it sees 127.
    if (n >= 127) w.varint(n - 127);
    if (newDelta) w.f32(frame.delta);
    context.lastDelta = frame.delta;
    for (const FedInput& input : frame.inputs) writeInput(w, context, input);
  }
  // Covers everything before it, the magic included, so it has to be computed after the last
  // frame.
  const std::uint64_t sum = fnv1a(w.bytes().data(), w.bytes().size());
  w.fixed(sum, 8);
  // bytes() returns a reference to the member, so a plain return would copy the whole recording.
  return std::move(w.bytes());
}

// Checks the magic, the least length, the format and the checksum, in that order, before it reads
// any other field. The range checks further down still matter, because a matching checksum says
// nothing about whether the values make sense.
Replay decodeReplay(const std::string& bytes) {
  if (bytes.size() < kMagicBytes || bytes.compare(0, kMagicBytes, kMagic) != 0)
    throw ReplayError("not a replay file");
  // The extra 1 is for the format number, which takes at least one byte.
  if (bytes.size() < kMagicBytes + 1 + kChecksumBytes) throw ReplayError("the replay is cut short");
  const std::size_t body = bytes.size() - kChecksumBytes;
  std::uint64_t stored = 0;
  for (std::size_t i = 0; i < kChecksumBytes; ++i)
    stored |= static_cast<std::uint64_t>(static_cast<unsigned char>(bytes[body + i])) << (8 * i);
  Reader r(bytes, body);
  for (std::size_t i = 0; i < kMagicBytes; ++i) r.byte();
  const std::uint64_t format = r.varint();
  // Another format is reported only when the checksum matches; otherwise the number itself may be
  // damaged, and the message about damage below is the right one.
  if ((format < kOldestFormat || format > kFormat) && fnv1a(bytes.data(), body) == stored)
    throw ReplayError("the replay is of format " + std::to_string(format) + "; this game reads formats " +
                      std::to_string(kOldestFormat) + " to " + std::to_string(kFormat));
  if (fnv1a(bytes.data(), body) != stored)
    throw ReplayError("the replay is damaged or cut short (its checksum does not match)");

  Replay replay;
  replay.gameVersion = r.text();
  const std::uint8_t build = r.byte();
  if (build > 1) Reader::damaged("no such build");
  replay.build = build == 0 ? BuildKind::Touch : BuildKind::Desktop;
  replay.seed = r.varint();
  replay.autopilot = r.byte() != 0;

  ReplayStart& start = replay.start;
  start.scene = r.text();
  // Brought into range instead of refused; the clamp also makes the cast to int lossless.
  start.sceneIndex = static_cast<int>(std::clamp<std::int64_t>(unzigzag(r.varint()), -1, 1 << 20));
  for (std::uint64_t& word : start.random) word = r.fixed(8);
  start.clock.time = r.f64();
  start.clock.unscaledTime = r.f64();
  start.clock.frames = r.varint();
  start.clock.timeScale = r.f32();
  start.input.keys = readHeld(r, kKeyCount);
  start.input.mouse = readHeld(r, kMouseButtons);
  start.input.typed = readHeld(r, kKeyCount);
  start.input.analog = readAxes(r);
  start.input.smoothed = readAxes(r);
  start.canvasSize.x = r.f32();
  start.canvasSize.y = r.f32();
  // Older formats have no such byte. Reading one anyway would shift all the fields after it.
  if (format >= 3 && r.byte() != 0) {
    EventSystem::ScreenInsets insets;
    for (float* f : {&insets.left, &insets.right, &insets.top, &insets.bottom}) *f = r.f32();
    start.insets = insets;
  }
  start.settings = readValues(r);
  start.controls = readValues(r);
  // Format 1 gives a count of 0 and so an empty tuning, which tuningMismatch takes as nothing to
  // compare.
  for (std::size_t n = format >= 2 ? r.count() : 0; n > 0; --n) {
    // Read in its own statement because the order in which a call's arguments are evaluated is not
    // fixed; two r.text() calls in one argument list could swap name and text.
    std::string name = r.text();
    replay.tuning.emplace_back(std::move(name), r.text());
  }

  replay.claim.frames = r.varint();
  const std::int64_t score = unzigzag(r.varint());
  if (score < INT32_MIN || score > INT32_MAX) Reader::damaged("a score out of range");
  replay.claim.score = static_cast<int>(score);
  replay.claim.stateHash = r.fixed(8);

  const std::size_t frames = r.count();
  // count() fits here because each frame takes at least its head byte, and it keeps the reserve in
  // proportion to the file's size.
  replay.frames.reserve(frames);
  FrameContext context;
  for (std::size_t f = 0; f < frames; ++f) {
    const std::uint8_t head = r.byte();
    std::size_t n = head >> 1;
    if (n == 127) n += r.count();
    ReplayFrame frame;
    // Without bit 0 the frame repeats the delta of the one before it.
    frame.delta = (head & 1) ? r.f32() : context.lastDelta;
    context.lastDelta = frame.delta;
    frame.inputs.reserve(n);
    for (std::size_t i = 0; i < n; ++i) frame.inputs.push_back(readInput(r, context));
    replay.frames.push_back(std::move(frame));
  }
  if (!r.done()) Reader::damaged("bytes are left over after the last frame");
  return replay;
}

Replay loadReplay(const std::string& path) {
  FileText file = readRegularFile(path, kMaxReplayBytes);
  if (!file.read())
    throw ReplayError("cannot read the replay '" + clipped(path) + "': " + file.problem(kMaxReplayBytes));
  try {
    return decodeReplay(file.text);
  } catch (const ReplayError& error) {
    // Throws again with the path added, as decodeReplay knows only the bytes.
    throw ReplayError("'" + clipped(path) + "': " + error.what());
  }
}

bool saveReplay(const Replay& replay, const std::string& path) {
  namespace fs = std::filesystem;
  const std::string bytes = encodeReplay(replay);
  // In the same folder as the target, so the rename stays within one file system and path does not
  // hold a half-written replay. The inner block below closes the file before the rename.
  const std::string temporary = path + ".part";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Pushes the buffered bytes out so that a full disk shows in the stream's state now, and not
    // in the destructor, where it would go unnoticed.
    out.flush();
    if (!out) {
      std::error_code ignored;
      fs::remove(temporary, ignored);
      return false;
    }
  }
  std::error_code error;
  fs::rename(temporary, path, error);
  if (!error) return true;
  // Whether or not the leftover goes, the replay is not where it was asked to be.
  std::error_code ignored;
  fs::remove(temporary, ignored);
  return false;
}

// Puts back the random state, clock, input, canvas and controls. start.settings is not applied
// here, so a caller that needs it has to do so itself.
void restoreStart(World& world, const ReplayStart& start) {
  world.random().setState(start.random);
  world.clock().setState(start.clock);
  world.input().setState(start.input);
  world.ui().restoreCanvasSize(start.canvasSize);
  world.ui().restoreScreenInsets(start.insets);
  SettingsStore chosen;
  for (const auto& [key, value] : start.controls) {
    if (const int* i = std::get_if<int>(&value)) chosen.setInt(key, *i);
  }
  // Replaced with a fresh gameControls() before loading, so that bindings the recording does not
  // mention do not linger from the current ones.
  world.input().controls() = gameControls();
  world.input().controls().load(chosen);
}

ReplayStart captureStart(World& world, const SceneEntry& scene) {
  ReplayStart start;
  start.scene = scene.name;
  start.sceneIndex = scene.buildIndex;
  start.random = world.random().state();
  start.clock = world.clock().state();
  start.input = world.input().state();
  start.canvasSize = world.ui().canvasSize();
  start.insets = world.ui().screenInsets();
  SettingsStore chosen;
  world.input().controls().write(chosen, ControlBindings::Form::Numbers);
  start.controls = chosen.values();
  // The settings hold the choices by name; the recording keeps numbers, as it always has.
  for (const auto& [key, value] : world.settings().values()) {
    // A value that isn't a string is copied as it is. A string is replaced by the number the
    // controls wrote under the same key, and a string without such a number is left out.
    auto number = chosen.values().find(key);
    if (!std::holds_alternative<std::string>(value))
      start.settings[key] = value;
    else if (number != chosen.values().end())
      start.settings[key] = number->second;
  }
  return start;
}

// Returns an empty string when nothing differs or the replay kept no tuning, else a message about
// the first difference. With three differences it might read "craft.toml: speed is 4 in the
// replay, 5 here (and 2 more)".
std::string tuningMismatch(const Replay& replay, const Tuning& here) {
  if (replay.tuning.empty()) return "";
  std::shared_ptr<const Tuning> recorded;
  try {
    recorded = Tuning::fromTexts(replay.tuning, "the replay");
  } catch (const TuningError& error) {
    return std::string("the replay's tuning cannot be read: ") + error.what();
  }
  // Called on the recorded tuning, so "mine" in each difference is the replay's value and "theirs"
  // is the one here.
  const std::vector<TuningDifference> differences = recorded->differencesFrom(here);
  if (differences.empty()) return "";
  const TuningDifference& first = differences.front();
  std::string text = first.file + ".toml";
  if (first.key.empty())
    text += first.mine.empty() ? " is not in the replay" : " is in the replay, not here";
  else
    text += ": " + clipped(first.key) +
            (first.mine.empty() ? " is not in the replay" : " is " + clipped(first.mine) + " in the replay") +
            (first.theirs.empty() ? ", not here" : ", " + clipped(first.theirs) + " here");
  if (differences.size() > 1) text += " (and " + std::to_string(differences.size() - 1) + " more)";
  return text;
}

// Passes one input to the same input and UI calls whatever its source. The fields carry different
// things for each kind: x is an axis value, a pointer coordinate, an aspect or an inset.
void feedRecorded(World& world, const FedInput& input) {
  const glm::vec2 point{input.x, input.y};
  switch (input.kind) {
    case FedInput::Kind::Key:
      world.input().setKey(static_cast<Key>(input.code), input.down);
      break;
    case FedInput::Kind::Typed:
      world.input().setTyped(static_cast<Key>(input.code), input.down);
      break;
    case FedInput::Kind::MouseButton:
      world.input().setMouseButton(input.code, input.down);
      break;
    case FedInput::Kind::Axis:
      world.input().setAnalogAxis(input.axis, input.x);
      break;
    case FedInput::Kind::ReleaseAll:
      world.input().releaseAll();
      break;
    case FedInput::Kind::PointerDown:
      world.ui().pointerDown(input.code, point);
      break;
    case FedInput::Kind::PointerMove:
      world.ui().pointerMove(input.code, point);
      break;
    case FedInput::Kind::PointerUp:
      world.ui().pointerUp(input.code, point);
      break;
    case FedInput::Kind::Click: {
      // A click is recorded as a position in world.objects(), so playback depends on the objects
      // being in the same order as in the recording. An index outside the list is ignored.
      const std::vector<SceneObject*> objects = world.objects();
      if (input.code >= 0 && static_cast<std::size_t>(input.code) < objects.size())
        world.ui().click(*objects[static_cast<std::size_t>(input.code)]);
      break;
    }
    case FedInput::Kind::ScreenAspect:
      world.ui().setScreenAspect(input.x);
      break;
    case FedInput::Kind::ScreenInsets:
      world.ui().setScreenInsets({input.x, input.y, input.z, input.w});
      break;
  }
}
