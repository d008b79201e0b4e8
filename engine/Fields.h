#pragma once
// A behaviour's table of the references its scene fills: each field once, with its name and
// whether the scene must fill it. The wiring check reads the tables of every behaviour of a
// freshly built scene and lists every required reference left empty, before any frame runs.

#include <string>
#include <vector>

#include "engine/Ref.h"

struct Template;

class FieldTable {
 public:
  struct Field {
    const char* name;
    bool required;
    bool filled;
  };

  // `when` limits a requirement to the set-ups that use the field (a display craft reads no
  // pause screen).
  template <class T>
  FieldTable& required(const char* name, const Ref<T>& field, bool when = true) {
    return add(name, when, static_cast<bool>(field));
  }
  template <class T>
  FieldTable& required(const char* name, const std::vector<Ref<T>>& field, bool when = true) {
    return add(name, when, filledList(field));
  }
  FieldTable& required(const char* name, const Template& field, bool when = true);

  template <class T>
  FieldTable& optional(const char* name, const Ref<T>& field) {
    return add(name, false, static_cast<bool>(field));
  }
  FieldTable& optional(const char* name, const Template& field);

  const std::vector<Field>& fields() const { return fields_; }

 private:
  FieldTable& add(const char* name, bool required, bool filled) {
    fields_.push_back({name, required, filled});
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
