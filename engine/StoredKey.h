#pragma once
// A key of the settings store with its type and the value an absent key reads as: code reads and
// writes the store through such keys, each spelled once where its folder keeps its keys.

#include <type_traits>

#include "engine/Settings.h"

// A key of the store with its type (int or float) and the value an absent key reads as.
template <class T>
struct StoredKey {
  static_assert(std::is_same_v<T, int> || std::is_same_v<T, float>, "the store keeps ints and floats");

  const char* name;
  T defaultValue;

  T read(const SettingsStore& store) const { return read(store, defaultValue); }
  // For the few readers that pass a default of their own.
  T read(const SettingsStore& store, T fallback) const {
    if constexpr (std::is_same_v<T, int>)
      return store.getInt(name, fallback);
    else
      return store.getFloat(name, fallback);
  }
  void write(SettingsStore& store, T value) const {
    if constexpr (std::is_same_v<T, int>)
      store.setInt(name, value);
    else
      store.setFloat(name, value);
  }
  bool isStored(const SettingsStore& store) const { return store.hasKey(name); }
};

using IntKey = StoredKey<int>;
using FloatKey = StoredKey<float>;
