#pragma once
// A behaviour's table of the fields its scene fills, each once by name: the references (and
// whether the scene must fill them) and the tuned values. The wiring check reads the tables of a
// freshly built scene and lists every required reference left empty, before any frame runs; the
// tuning files set the values through the same table (engine/Tuning.h).

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <limits>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "engine/Ref.h"

struct Template;
struct Colour;

// Where a tuned value must lie, when that is plain (a count is never negative).
struct ValueRange {
  double min = -std::numeric_limits<double>::infinity();
  double max = std::numeric_limits<double>::infinity();
};
inline constexpr ValueRange kNotNegative{0.0, std::numeric_limits<double>::infinity()};
inline constexpr ValueRange kFraction{0.0, 1.0};

// The field a tuned value is written to, by its type.
using ValueTarget = std::variant<float*, int*, bool*, glm::vec2*, glm::vec3*, Colour*, std::string*>;

class FieldTable {
 public:
  struct Field {
    std::string name;
    bool reference;  // a reference or template the scene wires; otherwise a tuned value
    bool required;
    bool filled;
    const Template* source = nullptr;  // a template reference
    ValueTarget value{};               // a tuned value
    ValueRange range{};
  };

  // `when` limits a requirement to the set-ups that use the field (a display craft reads no
  // pause screen).
  template <class T>
  FieldTable& required(std::string name, const Ref<T>& field, bool when = true) {
    return add(std::move(name), when, static_cast<bool>(field));
  }
  template <class T>
  FieldTable& required(std::string name, const std::vector<Ref<T>>& field, bool when = true) {
    return add(std::move(name), when, filledList(field));
  }
  FieldTable& required(std::string name, const Template& field, bool when = true);

  template <class T>
  FieldTable& optional(std::string name, const Ref<T>& field) {
    return add(std::move(name), false, static_cast<bool>(field));
  }
  template <class T>
  FieldTable& optional(std::string name, const std::vector<Ref<T>>& field) {
    return add(std::move(name), false, filledList(field));
  }
  FieldTable& optional(std::string name, const Template& field);

  // A value the tuning files may set, by the field's own name.
  template <class T>
  FieldTable& value(std::string name, T& field, ValueRange range = {}) {
    Field entry{std::move(name), false, false, true};
    entry.value = ValueTarget(&field);
    entry.range = range;
    fields_.push_back(entry);
    return *this;
  }

  const std::vector<Field>& fields() const { return fields_; }
  // The value field of that name, or null.
  const Field* findValue(std::string_view name) const;

 private:
  FieldTable& add(std::string name, bool required, bool filled) {
    fields_.push_back({std::move(name), true, required, filled});
    return *this;
  }
  // A list is filled when it has entries and none of them is empty.
  template <class T>
  static bool filledList(const std::vector<Ref<T>>& list) {
    for (const Ref<T>& entry : list)
      if (!entry) return false;
    return !list.empty();
  }

  std::vector<Field> fields_;
};

class World;

// Every required field left empty on the world's objects (active or not), as
// "EnemySpawnerAndroid.enemy on 'Spawner(1)'", in creation order.
std::vector<std::string> unfilledFields(const World& world);
