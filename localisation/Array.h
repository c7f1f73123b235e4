// A growable array of plain values. Running out of memory while growing ends
// the run through ErrorState::OutOfMemory.
#pragma once

#include <stdlib.h>

#include "platform/File.h"

template <class T>
class Array {
 public:
  Array() : Items(nullptr), Count(0), Capacity(0) {}
  ~Array() { free(Items); }

  void Grow(int n) {
    Count += n;
    if (Capacity < Count) {
      int capacity = Capacity + Capacity / 4 + 32;
      if (capacity < Count) capacity = Count;
      T* items = (T*)realloc(Items, (size_t)capacity * sizeof(T));
      if (!items) Errors.OutOfMemory();
      Items = items;
      Capacity = capacity;
    }
  }
  void Clear() {
    free(Items);
    Items = nullptr;
    Count = 0;
    Capacity = 0;
  }
  void Add(const T& value) {
    Grow(1);
    Items[Count - 1] = value;
  }

  T* Items;
  int Count;
  int Capacity;

 private:
  Array(const Array&);
  Array& operator=(const Array&);
};
