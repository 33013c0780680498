// The Box: the engine's one keyed table. An array of fixed-size elements in 1-based position
// order, each optionally carrying a variable-length data block in a byte heap of the Box, found
// by position or by an integer code unique within the Box.
#pragma once

#include <cstddef>
#include <cstdint>

struct RecordModulo;

// Memory addresses and byte layouts. Records that only live in memory and hold addresses (this
// header, the module-table element, the document and module records) keep their fields' meaning
// with native 64-bit pointers, so they are wider than 32-bit words would make them. Every record
// that is byte-copied, packed into a Box heap or written to a file (element heads of kinds 2-5,
// extents, layer entries, style-table heads, the view record, print settings) keeps its exact
// byte layout, checked by static_assert beside its declaration.
//
// Besides the nine fields of the header, a Box remembers the real sizes of its two blocks and
// whether its heap holds the data of its elements in element order without gaps. Growth keeps
// the requested sizes (capacity, heap size) exactly as the growth rules give them, but the blocks
// underneath grow geometrically, and a rebuild of a heap that is already in order moves nothing:
// so appending n elements costs O(n) overall although the requested sizes step by E and K. A new
// Box's blocks start at the smallest size and grow to the requested sizes as they fill, so a
// block may be smaller than its requested size, never smaller than what the Box holds.
struct Box {
    uint8_t* elements;   // element array
    int32_t capacity;    // byte size of the element array as last requested
    int32_t count;       // number of elements
    int32_t kind;        // 1-5; 0 once terminated or when creation failed
    int32_t highestCode; // cache of the highest code handed out; 0 = work it out afresh
    uint8_t* heap;       // data heap (kinds 2-5)
    int32_t heapSize;    // byte size of the heap as last requested
    int32_t used;        // bytes of live data in the heap
    int32_t nextFree;    // 1-based heap position of the next data block

    int64_t elementsBlockSize; // real size of the element array block
    int64_t heapBlockSize;     // real size of the heap block
    int32_t heapInOrder;       // 1: heap data in element order, no gaps, nothing beyond next free
    uint32_t generazione;      // new at every creation, insertion, deletion and copy (from one
                               // count over all Boxes), so that a record kept beside a Box sees changes
};

inline constexpr int32_t kBoxModuli = 1;    // modules of one kind in a document
inline constexpr int32_t kBoxOggetti = 2;   // objects of a module, object work lists
inline constexpr int32_t kBoxStili = 3;     // entries of a style table
inline constexpr int32_t kBoxVariabili = 4; // variables of a module
inline constexpr int32_t kBoxDati = 5;      // data-only lists parallel to another Box

// Element head of kinds 2-5 (kind-5 elements end after dataSize).
struct BoxElementHead {
    int32_t dataPos;  // 1-based heap position of the element's data
    int32_t dataSize; // byte size of the element's data
    int32_t code;     // kinds 2-4
    int32_t fourth;   // kind 2: object type; kind 3, 4: use counter
};
static_assert(sizeof(BoxElementHead) == 16);

// Kind-1 element (16 bytes): the module record it owns takes the first two words as a native
// pointer (the second word is 0 in a 32-bit layout and never read), then the code and the use
// counter at their usual places.
struct ElementModulo {
    RecordModulo* modulo;
    int32_t code;
    int32_t counter;
};
static_assert(sizeof(ElementModulo) == 16);
static_assert(offsetof(ElementModulo, code) == 8 && offsetof(ElementModulo, counter) == 12);

void CreateBox(Box& box, int32_t kind);
void TerminateBox(Box& box);
void GetSCodeBox(const Box& box, int32_t& size);
// Inserts a copy of element (whose size is the Box's element size) at pos; for kinds 2-5 stores
// data (size from word 2 of element) in the heap and writes its position into word 1 of both the
// stored copy and the caller's element.
void BoxElementIns(Box& box, int32_t pos, void* element, const void* data);
void BoxElementDel(Box& box, int32_t pos);
// Makes the blocks underneath hold `elements` elements and `heapBytes` bytes of data, so that
// appending up to that much moves nothing; the sizes the growth rules request stay as they are.
void RiservaBox(Box& box, int32_t elements, int64_t heapBytes);
// Takes in, for a Box of kind 2-5 that holds nothing yet (created, never filled), the `count`
// elements a reader has put at the start of its element array (made large enough by RiservaBox),
// their data sizes in word 2: the same as `count` appends with BoxElementIns, so that the requested
// sizes follow the growth rules, and each data position (word 1) follows the previous one in the
// heap, whose blocks are made to hold them. The caller then copies each element's data to its
// position. Returns false, the Box holding nothing, when the blocks cannot be had.
bool AccodaElementiBox(Box& box, int32_t count);
int32_t BoxElementFind(const Box& box, int32_t code);
int32_t KEBox(const Box& box, int32_t key);
void NewCodeBox(Box& box, int32_t& code, int32_t& pos);
void CompattaBox(Box& box);
void CopyBox(Box& target, const Box& source);
// Hands the elements and data of source (kind 2-5) to target, a Box of the same kind whose own
// contents are released: target then holds what a copy would hold, without the copying, and
// source holds nothing, as created.
void PassaBox(Box& target, Box& source);

// Address of the element at 1-based pos (no check) and of the data of a kind 2-5 element.
inline uint8_t* BoxElement(const Box& box, int32_t pos, int32_t size) {
    return box.elements + static_cast<int64_t>(pos - 1) * size;
}
uint8_t* BoxElementAt(const Box& box, int32_t pos);
uint8_t* BoxElementData(const Box& box, int32_t pos);
