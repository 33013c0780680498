// Values of engine records by number code: a negative code reads a field into value, a positive
// code writes value into it. value points to storage of the field's type (int32_t, double, an
// address cell); an address-valued read hands out the address of the engine's own storage.
// Also the program-wide values of the engine and the byte sizes of the records the application
// allocates itself.
#pragma once

#include <cstdint>

struct RecordModulo;

inline constexpr int32_t kSizePrintSettingsPRO = 92;

// The program-wide values, one static record (paper lengths in metres).
struct RecordPRO {
    const void* istanza;                          // instance handle for the string resources
    void* finestraPrincipale;                     // owner window of the engine's message boxes
    int32_t ctrlPremuto;                          // 1 while the Ctrl key is held
    int32_t stampaAccettata;                      // 1 when the print settings were accepted
    uint8_t stampaSalvata[kSizePrintSettingsPRO]; // the print command's copy of a module's settings
    double dimCursore;                            // arm length of the cross-hair cursor
    double aperturaPick;                          // side of the pick window
    double aperturaSnap;                          // side of the pick window while snapping
    double distanzaScala;                         // drag length that means a scale factor of 1
    double margineTesto;                          // margin around texts, fraction of the cell width
    double limiteSpigolo;                         // mitre limit of polyline joins
};

// The record itself, for the engine routines that read it directly.
RecordPRO& ValoriPRO();

void InitValuePRO(const void* instance);
void LoadStoreValuePRO(void* value, int32_t code);
void LoadValuePRO(void* value, int32_t code);
void StoreValuePRO(void* value, int32_t code);

void LoadStoreValueMD(RecordModulo& module, void* value, int32_t code);
void LoadValueMD(RecordModulo& module, void* value, int32_t code);
void StoreValueMD(RecordModulo& module, void* value, int32_t code);

void ZeroValue(int32_t& value);

// Size codes: 1 document, 2 module, 3 view record, 4 style file record, 5 input record of the
// interactive commands, 6 style table.
inline constexpr int32_t kSizeFileStili = 380;
inline constexpr int32_t kSizeRecordInput = 3076;
void GetSizeStructure(int32_t& size, int32_t code);
