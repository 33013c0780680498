// The mechanical values of a material at ambient temperature filled from a strength class. block
// is the address of the material's property block (byte 268 of a 452-byte material element);
// class 0 keeps the principal strength already in the block and derives the rest from it; the
// hot strains of a steel stay as they are while its check takes them, else it gets those of the
// ductile classes, so that what class 0 writes passes the material's check. Only the input values
// are written, never the design slots.
#pragma once

#include <cstdint>

// Concrete, classes 1-17 (C8/10 ... C90/105); any other class sets the cube strength to 0.
void InitMatCls(void* block, const int32_t& strengthClass);
// Structural steel, grades 1-4 (S235 ... S450); a grade outside 0-4 is fatal.
void InitMatAcc(void* block, const int32_t& strengthClass);
// Reinforcing steel, classes 1 B450A and 2 B450C; a class outside 0-2 is fatal.
void InitMatArm(void* block, const int32_t& strengthClass);
// Tendon steel, classes 1-4 (bars, wires, strands, braids); a class outside 0-4 is fatal.
void InitMatCav(void* block, const int32_t& strengthClass);
