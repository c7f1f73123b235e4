// A growable array of plain values. Running out of memory while growing is
// recorded in ErrorState and reported to the caller; the array stays as it was.
#pragma once

#include "platform/File.h"
#include "platform/System.h"

template <class T>
class Array {
 public:
  Array() : Items(nullptr), Count(0), Capacity(0) {}
  ~Array() { SysMemFree(Items); }

  // False when memory ran out.
  bool Grow(int n) {
    int count = Count + n;
    if (Capacity < count) {
      int capacity = Capacity + Capacity / 4 + 32;
      if (capacity < count) capacity = count;
      T* items = (T*)SysMemRealloc(Items, (size_t)capacity * sizeof(T));
      if (!items) {
        Errors.OutOfMemory();
        return false;
      }
      Items = items;
      Capacity = capacity;
    }
    Count = count;
    return true;
  }
  void Clear() {
    SysMemFree(Items);
    Items = nullptr;
    Count = 0;
    Capacity = 0;
  }
  bool Add(const T& value) {
    if (!Grow(1)) return false;
    Items[Count - 1] = value;
    return true;
  }

  T* Items;
  int Count;
  int Capacity;

 private:
  Array(const Array&);
  Array& operator=(const Array&);
};
