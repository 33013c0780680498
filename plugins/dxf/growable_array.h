// The growable arrays of the plug-in: every list of its DXF records, integers, reals and strings.
// An array grows by its growth step or, when that is 0, by count/8 kept within 4..1024.
#pragma once

#include <cstdint>
#include <type_traits>

#include "plugins/dxf/cad_string.h"

template <typename T> struct GrowableArray {
    T* items = nullptr;
    int32_t count = 0;
    int32_t capacity = 0;
    int32_t growthStep = 0; // 0: computed from the count

    T& operator[](int32_t index) { return items[index]; }
    const T& operator[](int32_t index) const { return items[index]; }
    T* begin() { return items; }
    T* end() { return items + count; }
    const T* begin() const { return items; }
    const T* end() const { return items + count; }
};

using IntArray = GrowableArray<int32_t>;
using RealArray = GrowableArray<double>;
using StringArray = GrowableArray<CCADString>;

namespace dxf_detail {
// Sets the count of an array of plain values (pointers, integers, reals) to n; the rule is the
// one of every growable array. elementSize is sizeof the element.
void GrowPlainArray(void*& items, int32_t& count, int32_t& capacity, int32_t growthStep, int32_t n,
                    int32_t elementSize);
// The capacity an array grows to when n exceeds its capacity.
int32_t GrownCapacity(int32_t count, int32_t capacity, int32_t growthStep, int32_t n);
// Makes room for n elements of an array of plain values; the count and the elements stay.
void ReservePlainArray(void*& items, int32_t& capacity, int32_t n, int32_t elementSize);
} // namespace dxf_detail

// Makes room for at least n elements without changing the count. Readers that append many items
// reserve by doubling, so that a long list is not copied over and over by the step rule.
template <typename T> void ReserveArray(GrowableArray<T>& array, int32_t n) {
    static_assert(std::is_trivially_copyable_v<T>);
    void* items = array.items;
    dxf_detail::ReservePlainArray(items, array.capacity, n, static_cast<int32_t>(sizeof(T)));
    array.items = static_cast<T*>(items);
}

// Sets the count of a pointer array to n. The array does not own what its elements point to.
template <typename T> void GrowPointerArray(GrowableArray<T*>& array, int32_t n) {
    void* items = array.items;
    dxf_detail::GrowPlainArray(items, array.count, array.capacity, array.growthStep, n,
                               static_cast<int32_t>(sizeof(T*)));
    array.items = static_cast<T**>(items);
}

// Appends one pointer and returns its index.
template <typename T> int32_t PointerArrayAdd(GrowableArray<T*>& array, T* value) {
    int32_t index = array.count;
    GrowPointerArray(array, index + 1);
    array.items[index] = value;
    return index;
}

// Appends value to an integer array; returns its index (the old count).
int32_t IntArrayAdd(IntArray& array, int32_t value);
void GrowIntArray(IntArray& array, int32_t n);
// Sets the count of a real array; new elements are 0.0.
void GrowRealArray(RealArray& array, int32_t n);
// Sets the count of a string array; new elements are empty, strings beyond a smaller count are
// destroyed, and n = 0 destroys all and frees the buffer.
void GrowStringArray(StringArray& array, int32_t n);
// Frees the buffer of an array of plain values.
template <typename T> void FreeArrayBuffer(GrowableArray<T>& array) {
    static_assert(std::is_trivially_copyable_v<T>);
    void* items = array.items;
    dxf_detail::GrowPlainArray(items, array.count, array.capacity, array.growthStep, 0,
                               static_cast<int32_t>(sizeof(T)));
    array.items = static_cast<T*>(items);
}
// Destroys every string of a string array and frees the buffer.
void DestroyStringArray(StringArray& array);

// Converts between a DXF bulge and the arc it stands for. direction -1: centre, radius, start
// angle and sweep from the two points and the bulge; direction 1: the two points and the bulge
// from the arc; any other direction changes nothing. Angles in radians.
void BulgeArc(double& centreX, double& centreY, double& radius, double& startAngle, double& sweep,
              double& startX, double& startY, double& endX, double& endY, double& bulge,
              const int32_t& direction);
