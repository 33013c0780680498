// File-level blocks of the exchange file: DATAFILE, MODULE, ORIGIN_TRANSLATE and LAYER.
#pragma once

#include <cstdint>

// Declares the paired readers and writers of the file-level blocks; readers report through code, 0
// meaning accepted.
struct ContestoGIF;
struct RecordDocumento;
struct RecordModulo;
struct VoceLayer;

// Cleared by ImportaGIF_DataFile before reading, so missing keys stay zero. The length of nome
// must agree with kLenNomeProgramma, the limit its reader passes.
struct RecordDataFile {
    char16_t nome[80];
    int32_t V1, V2, V3;
    double px, py;
};

void ImportaGIF_DataFile(ContestoGIF& context, RecordDataFile& record, int32_t& code);
void EsportaGIF_DataFile(ContestoGIF& context, double pixelX, double pixelY);
void ImportaGIF_Modulo(ContestoGIF& context, RecordDocumento& document, int32_t& code);
void EsportaGIF_Modulo(ContestoGIF& context, const RecordModulo& module, int32_t kind, int32_t root);
void ImportaGIF_OriginTranslate(ContestoGIF& context, int32_t& code);
// written is 0 when the origin is zero and no block was put out, else 1.
void EsportaGIF_OriginTranslate(ContestoGIF& context, int32_t& written);
void ImportaGIF_Layer(ContestoGIF& context, RecordDocumento& document, int32_t& code);
void EsportaGIF_Layer(ContestoGIF& context, const VoceLayer& layer, int32_t number);
