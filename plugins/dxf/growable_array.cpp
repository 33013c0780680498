// Growable arrays: the growth rule shared by every list of the plug-in.
#include "plugins/dxf/growable_array.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

namespace dxf_detail {

// With growthStep 0 and count and capacity both 100, the step is 100 / 8 = 12, so a request for
// 101 gives 112, while a request for 500 exceeds 112 and gives exactly 500.
int32_t GrownCapacity(int32_t count, int32_t capacity, int32_t growthStep, int32_t n) {
    int32_t step = growthStep;
    if (step == 0) {
        step = count / 8;
        if (step < 4) step = 4;
        if (step > 1024) step = 1024;
    }
    int64_t grown = int64_t{capacity} + step;
    return n > grown ? n : static_cast<int32_t>(grown);
}

// A smaller nonzero n lowers only the count: buffer and capacity stay, and the dropped values
// remain in memory until the count grows again. Only n of 0 or less frees the buffer.
void GrowPlainArray(void*& items, int32_t& count, int32_t& capacity, int32_t growthStep, int32_t n,
                    int32_t elementSize) {
    if (n < 0) n = 0;
    const size_t size = static_cast<size_t>(elementSize);
    if (n == 0) {
        std::free(items);
        items = nullptr;
        capacity = 0;
        count = 0;
        return;
    }
    // The first allocation takes exactly n elements; the growth step applies only once a buffer
    // exists.
    if (items == nullptr) {
        items = std::calloc(static_cast<size_t>(n), size);
        if (items == nullptr) throw std::bad_alloc();
        capacity = n;
    } else if (n > capacity) {
        int32_t newCapacity = GrownCapacity(count, capacity, growthStep, n);
        // The new block is obtained before the old one is freed, so a failed allocation throws
        // with the array unchanged. calloc already zeroes the elements past the copied ones.
        void* grown = std::calloc(static_cast<size_t>(newCapacity), size);
        if (grown == nullptr) throw std::bad_alloc();
        std::memcpy(grown, items, static_cast<size_t>(count) * size);
        std::free(items);
        items = grown;
        capacity = newCapacity;
    } else if (n > count) {
        // Slots between the old and new count may hold values left by an earlier shrink or unset
        // bytes from ReservePlainArray, so they are cleared here.
        std::memset(static_cast<char*>(items) + static_cast<size_t>(count) * size, 0,
                    static_cast<size_t>(n - count) * size);
    }
    count = n;
}

void ReservePlainArray(void*& items, int32_t& capacity, int32_t n, int32_t elementSize) {
    if (n <= capacity) return;
    // Elements past the count need no zeroing: growing the count zeroes them.
    void* grown = std::realloc(items, static_cast<size_t>(n) * static_cast<size_t>(elementSize));
    if (grown == nullptr) throw std::bad_alloc();
    items = grown;
    capacity = n;
}

} // namespace dxf_detail

// The helper takes a void*& that an int32_t* cannot bind to, hence the local copy, which must be
// stored back because the buffer may have moved or been freed.
void GrowIntArray(IntArray& array, int32_t n) {
    void* items = array.items;
    dxf_detail::GrowPlainArray(items, array.count, array.capacity, array.growthStep, n,
                               static_cast<int32_t>(sizeof(int32_t)));
    array.items = static_cast<int32_t*>(items);
}

int32_t IntArrayAdd(IntArray& array, int32_t value) {
    int32_t index = array.count;
    GrowIntArray(array, index + 1);
    array.items[index] = value;
    return index;
}

void GrowRealArray(RealArray& array, int32_t n) {
    void* items = array.items;
    // All-zero bytes are the double 0.0.
    dxf_detail::GrowPlainArray(items, array.count, array.capacity, array.growthStep, n,
                               static_cast<int32_t>(sizeof(double)));
    array.items = static_cast<double*>(items);
}

// Strings have constructors and destructors, so they cannot go through GrowPlainArray. Slots below
// the count hold live objects, and those from the count up to the capacity are raw memory.
void GrowStringArray(StringArray& array, int32_t n) {
    if (n < 0) n = 0;
    if (n == 0) {
        DestroyStringArray(array);
        return;
    }
    if (n < array.count) {
        for (int32_t i = n; i < array.count; ++i)
            array.items[i].~CCADString();
        array.count = n;
        return;
    }
    if (n > array.capacity) {
        int32_t newCapacity = array.items == nullptr ? n
                                                     : dxf_detail::GrownCapacity(array.count, array.capacity,
                                                                                 array.growthStep, n);
        auto* grown =
            static_cast<CCADString*>(std::malloc(static_cast<size_t>(newCapacity) * sizeof(CCADString)));
        if (grown == nullptr) throw std::bad_alloc();
        for (int32_t i = 0; i < array.count; ++i) {
            // Each string is moved into raw memory and its emptied source destroyed, so the old
            // block can then be freed without running destructors.
            new (&grown[i]) CCADString(std::move(array.items[i]));
            array.items[i].~CCADString();
        }
        std::free(array.items);
        array.items = grown;
        array.capacity = newCapacity;
    }
    for (int32_t i = array.count; i < n; ++i)
        new (&array.items[i]) CCADString();
    array.count = n;
}

// Also works on an array that never had a buffer; growthStep is kept, so the array can be filled
// again.
void DestroyStringArray(StringArray& array) {
    for (int32_t i = 0; i < array.count; ++i)
        array.items[i].~CCADString();
    std::free(array.items);
    array.items = nullptr;
    array.count = 0;
    array.capacity = 0;
}
