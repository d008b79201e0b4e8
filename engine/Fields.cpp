/*
 * Records template references in a behaviour's field table and, for a whole world, builds the
 * table of each behaviour on a live object to list the required references left empty.
 */
#include "engine/Fields.h"

#include "engine/World.h"

FieldTable& FieldTable::required(std::string name, const Template& field, bool when) {
  add(std::move(name), when, static_cast<bool>(field));
  // The table keeps the field's address, not a copy, so it must not outlive the behaviour.
  fields_.back().source = &field;
  return *this;
}

FieldTable& FieldTable::optional(std::string name, const Template& field) {
  add(std::move(name), false, static_cast<bool>(field));
  fields_.back().source = &field;
  return *this;
}

const FieldTable::Field* FieldTable::findValue(std::string_view name) const {
  // References are passed over, so a name that belongs to one gives null.
  for (const Field& field : fields_)
    if (!field.reference && name == field.name) return &field;
  return nullptr;
}

std::vector<std::string> unfilledFields(const World& world) {
  std::vector<std::string> unfilled;
  for (SceneObject* object : world.objects()) {
    if (object->destroyed()) continue;
    for (const Ref<Behaviour>& behaviour : object->getComponents<Behaviour>()) {
      FieldTable table;
      behaviour->sceneFields(table);
      for (const FieldTable::Field& field : table.fields())
        if (field.reference && field.required && !field.filled)
          unfilled.push_back(className(*behaviour) + "." + field.name + " on '" + object->name() + "'");
    }
  }
  return unfilled;
}
