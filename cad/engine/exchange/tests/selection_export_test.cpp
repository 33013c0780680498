// Export of a selection: the selected objects with every module, layer and style they use, each
// written once, read back by the import as the same objects.
#include <fcntl.h>

#include "cad/engine/database/layer_entry.h"
#include "cad/engine/database/standard_styles.h"
#include "cad/engine/exchange/selection_export.h"
#include "cad/engine/exchange/tests/exchange_test_support.h"
#include "cad/engine/exchange/tests/strict_exchange_reader.h"
#include "cad/engine/geometry/label_border.h"
#include "cad/engine/render/data_report.h"
#include "testsupport/script_letters.h"

namespace selection_export_test {

namespace {

using namespace gif_test;

class SelectionExport : public ExchangeFixture {
  protected:
    // Exports the objects with the given codes (all of the module when empty) and gives the file.
    std::string Export(std::vector<int32_t> codes = {}, const double (&base)[3] = {0, 0, 0}) {
        if (codes.empty())
            for (int32_t i = 1; i <= module_->oggetti.count; ++i) {
                OggettoEspanso o{};
                CreateOggetto(o);
                EspandiOggettoModulo(*module_, i, o);
                codes.push_back(o.codice);
                TerminateOggetto(o);
            }
        MemFile f;
        esito_ = EsportaGIFKE(source_, *module_, codes.data(), static_cast<int32_t>(codes.size()), f.fd(),
                              base, 0.1, 0.1);
        return f.Contents();
    }
    int32_t AddStyle(int32_t slot, const void* record, size_t size, const std::u16string& name) {
        StileEspanso buffer{};
        std::memcpy(buffer.byte, record, size);
        BoxElementHead entry{};
        DescrittoreNomeStile nameEntry{};
        nameEntry.dataSize = static_cast<int32_t>(2 * name.size());
        std::u16string n = name;
        AccessStiEdit(*module_, module_->stili[slot], entry, buffer.byte, nameEntry, n.data(), 0, 12);
        return entry.code;
    }
    static size_t Count(const std::string& text, const std::string& what) {
        size_t n = 0;
        for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
            ++n;
        return n;
    }
    EsitoEsportaGIF esito_;
};

TEST_F(SelectionExport, EveryObjectKindComesBackThroughTheImport) {
    RecordModulo* block = nullptr;
    InsertNewModulo(source_, block, kModuloBlocco, u"Porta");
    OggettoEspanso inside = Make(kTipoRetta);
    Put(inside, 96, 0.9);
    AccessMDOgg(source_, *block, inside, 1, kAccessoInserisci, 0, 0);
    TerminateOggetto(inside);

    std::vector<OggettoEspanso> objects = EveryKind();
    for (OggettoEspanso& o : objects)
        if (o.tipo == kTipoModulo) {
            PutI(o, kOffModuloTipo, kModuloBlocco);
            PutI(o, kOffModuloCodice, block->codice);
        }
    std::vector<OggettoEspanso> before = Store(objects);
    const std::string file = Export();
    ASSERT_EQ(esito_.scritturaFallita, 0);
    ASSERT_EQ(Import(file), 0) << gLastText << "\n" << file;
    std::vector<OggettoEspanso> after = Stored(*Imported());
    ASSERT_EQ(after.size(), before.size());
    for (size_t i = 0; i < before.size(); ++i) {
        if (before[i].tipo == kTipoModulo) {
            int32_t kind, code;
            std::memcpy(&kind, after[i].fissa + kOffModuloTipo, 4);
            std::memcpy(&code, after[i].fissa + kOffModuloCodice, 4);
            EXPECT_EQ(kind, kModuloBlocco);
            RecordModulo* copy = nullptr;
            GetPointerModulo(target_, kind, code, copy);
            ASSERT_NE(copy, nullptr);
            EXPECT_EQ(copy->oggetti.count, 1);
            std::memcpy(after[i].fissa + kOffModuloTipo, before[i].fissa + kOffModuloTipo, 8);
        }
        ExpectSame(before[i], after[i]);
    }
    // The block is written once, after the module that uses it.
    EXPECT_EQ(Count(file, "NM Porta"), 1u);
    EXPECT_LT(file.find("NM Sorgente"), file.find("NM Porta"));
    Free(before);
    Free(after);
}

TEST_F(SelectionExport, SharedStylesAndLayersAreWrittenOnceAfterTheirFirstUser) {
    RecordStileColore red{0x0000FF, 0};
    RecordStileLinea thin{};
    thin.TY = 1;
    thin.lc = 1;
    thin.sp = 0.35; // a stored width, whatever a view would show
    const int32_t colour = AddStyle(0, &red, sizeof red, u"Rosso");
    const int32_t line = AddStyle(1, &thin, sizeof thin, u"Sottile");
    module_->layer[IndiceLayer(5)].flags = static_cast<int32_t>(0x80000000u);
    std::copy_n(u"Muri", 4, module_->layer[IndiceLayer(5)].nome);
    std::vector<OggettoEspanso> objects;
    for (double r : {1.0, 2.0}) {
        OggettoEspanso c = Make(kTipoCerchio);
        Put(c, 96, r);
        c.layer = 5;
        PutI(c, 112, colour);
        PutI(c, 116, line);
        objects.push_back(c);
    }
    // A picture has no exchange record: it is counted, not written.
    OggettoEspanso picture{};
    CreateOggettoTipo(picture, kTipoImmagine);
    objects.push_back(picture);
    std::vector<OggettoEspanso> before = Store(objects);
    const std::string file = Export();
    EXPECT_EQ(esito_.immaginiSaltate, 1);
    EXPECT_EQ(Count(file, "\r\nCOLOR\r\n"), 1u) << file;
    EXPECT_EQ(Count(file, "\r\nLAYER\r\n"), 1u) << file;
    // Module 1, colour 2, line 3, the layer's row 4.
    EXPECT_EQ(Count(file, "HC 2\r\n"), 2u) << file;
    EXPECT_EQ(Count(file, "HL 3\r\n"), 2u) << file;
    EXPECT_NE(file.find("sp 0.35"), std::string::npos) << file;
    EXPECT_LT(file.find("CIRCLE"), file.find("\r\nCOLOR\r\n"));
    ASSERT_EQ(Import(file), 0) << gLastText << "\n" << file;
    std::vector<OggettoEspanso> after = Stored(*Imported());
    ASSERT_EQ(after.size(), 2u);
    EXPECT_EQ(after[0].layer, 5);
    Free(before);
    Free(after);
}

TEST_F(SelectionExport, OnlyTheSelectionIsWrittenAndTheBasePointMovesIt) {
    std::vector<OggettoEspanso> objects;
    for (double r : {1.0, 2.0, 3.0}) {
        OggettoEspanso c = Make(kTipoCerchio);
        Put(c, 96, r);
        Origin(c, 10, 0, 0);
        objects.push_back(c);
    }
    std::vector<OggettoEspanso> before = Store(objects);
    const std::string file = Export({before[1].codice}, {10, 0, 0});
    EXPECT_EQ(Count(file, "\r\nCIRCLE\r\n"), 1u);
    EXPECT_NE(file.find("ORIGIN_TRANSLATE"), std::string::npos);
    ASSERT_EQ(Import(file), 0) << gLastText;
    std::vector<OggettoEspanso> after = Stored(*Imported());
    ASSERT_EQ(after.size(), 1u);
    double x, r;
    std::memcpy(&x, after[0].fissa, 8);
    std::memcpy(&r, after[0].fissa + 96, 8);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(r, 2);
    Free(before);
    Free(after);
}

TEST_F(SelectionExport, AFailedWriteIsReportedNotFatal) {
    std::vector<OggettoEspanso> before = Store(EveryKind());
    std::vector<int32_t> codes;
    for (const OggettoEspanso& o : before)
        codes.push_back(o.codice);
    const int full = ::open("/dev/full", O_WRONLY);
    ASSERT_GE(full, 0);
    const double base[3] = {0, 0, 0};
    const EsitoEsportaGIF esito = EsportaGIFKE(source_, *module_, codes.data(),
                                               static_cast<int32_t>(codes.size()), full, base, 0.1, 0.1);
    ::close(full);
    EXPECT_EQ(esito.scritturaFallita, 1);
    Free(before);
}

// A line style code the module's table lacks goes out as the default line style written inline,
// which the import takes; no style block is made from an empty record.
TEST_F(SelectionExport, AStyleCodeTheTableLacksGoesOutAsTheDefaultStyle) {
    AzzeraDatiInutilizzabili();
    OggettoEspanso c = Make(kTipoCerchio);
    Put(c, 96, 1.5);
    PutI(c, 116, 999);
    std::vector<OggettoEspanso> before = Store({c});
    const std::string file = Export();
    EXPECT_EQ(Count(file, "\r\nSTYLE\r\n"), 0u) << file;
    EXPECT_EQ(Count(file, "HL "), 0u) << file;
    EXPECT_EQ(ContaDatoInutilizzabile("PointerStile"), 1);
    ASSERT_EQ(Import(file), 0) << gLastText << "\n" << file;
    std::vector<OggettoEspanso> after = Stored(*Imported());
    ASSERT_EQ(after.size(), 1u);
    int32_t code = -1;
    std::memcpy(&code, after[0].fissa + 116, 4);
    EXPECT_EQ(code, 0);
    RecordStileLinea standard;
    InitStileLinea(standard);
    const LayoutOggetto* layout = LayoutTipoOggetto(kTipoCerchio);
    EXPECT_EQ(std::memcmp(after[0].fissa + layout->slot[1], &standard, sizeof standard), 0);
    Free(before);
    Free(after);
}

// An export larger than one write piece reaches the file whole.
TEST_F(SelectionExport, ALargeExportIsWrittenWhole) {
    std::vector<OggettoEspanso> objects;
    for (int32_t i = 1; i <= 15000; ++i) {
        OggettoEspanso c = Make(kTipoCerchio);
        Put(c, 96, 0.5 + i);
        objects.push_back(c);
    }
    std::vector<OggettoEspanso> before = Store(objects);
    const std::string file = Export();
    ASSERT_GT(file.size(), size_t{1} << 20);
    ASSERT_EQ(Import(file), 0) << gLastText;
    std::vector<OggettoEspanso> after = Stored(*Imported());
    ASSERT_EQ(after.size(), before.size());
    ExpectSame(before.back(), after.back());
    Free(before);
    Free(after);
}

TEST_F(SelectionExport, DimensionsAndHatchesTakeTheirStylesAlong) {
    // A linear dimension and a lines fill that use the module's standard dimension and fill style.
    AddStandardStiliModulo(*module_);
    OggettoEspanso d = Make(kTipoQuota);
    Put(d, 96, 2.5);
    Put(d, 104, 1);
    d.fissa[120] = 10;
    PutI(d, 124, 1);
    for (double x : {0.0, 4.0}) {
        uint8_t head[kDimTestaElementoQuota] = {};
        uint8_t body[kDimCorpoElementoQuota] = {};
        std::memcpy(body, &x, 8);
        int32_t position = 0;
        AccessElemQU(d, position, head, body, 12);
    }
    OggettoEspanso hatch = Make(kTipoRiempimento);
    Put(hatch, kOffRiempimentoScala, 2.0);
    hatch.fissa[kOffRiempimentoModo] = 2;
    PutI(hatch, 124, 1);
    uint8_t circle[112] = {};
    const MatriceRotazione I = Rotation(0, 0, 0);
    std::memcpy(circle + kOffMatrice, I.m, 72);
    const double r = 3;
    std::memcpy(circle + 96, &r, 8);
    int32_t header[2] = {kTipoCerchio, 112};
    int32_t position = 0;
    AccessElemFI(hatch, position, header, circle, 12);
    std::vector<OggettoEspanso> before = Store({d, hatch});
    const std::string file = Export();
    EXPECT_NE(file.find("HQ 2\r\n"), std::string::npos) << file;
    EXPECT_NE(file.find("HF 3\r\n"), std::string::npos) << file;
    ASSERT_EQ(Import(file), 0) << gLastText << "\n" << file;
    std::vector<OggettoEspanso> after = Stored(*Imported());
    ASSERT_EQ(after.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        // The style references name the imported copies of the styles.
        std::memcpy(after[i].fissa + 120, before[i].fissa + 120, 8);
        ExpectSame(before[i], after[i]);
    }
    Free(before);
    Free(after);
}

// Texts, dimension texts and names of Greek, Cyrillic and CJK letters, each seven bytes as written
// ("\U+XXXX"), at the byte limit of their fields and past it: the native kind, which other
// programs read, keeps every field within the bytes a reader of the format takes (a strict reader
// finds no row past its limit), each text past its field cut at its last whole letter, each cut
// counted, and the program reads it back with the same characters; the reduced kind, which goes
// only to the DXF plug-in, carries every name and text whole, as the drawing holds it.
TEST_F(SelectionExport, TextsAndNamesOfOtherScriptsKeepTheNativeKindsByteLimitsAndCrossWholeToTheDxf) {
    const auto repeat = testsupport::RepeatLetters;
    const std::u16string greek(testsupport::kGreekLetters);
    const std::u16string cyrillic(testsupport::kCyrillicLetters);
    const std::u16string cjk(testsupport::kCjkLetters);
    // A text style named with five Greek letters (35 bytes; its field holds 31), its face named
    // with ten CJK letters (70 bytes; 64).
    RecordStileTesto style{};
    style.hc = 2.5;
    style.BC = 100;
    style.NN = 10;
    std::copy_n(cjk.data(), 10, style.NF);
    const int32_t styleCode = AddStyle(2, &style, sizeof style, greek.substr(0, 5));
    // A layer named with ten Cyrillic letters (70 bytes; 63).
    module_->layer[IndiceLayer(5)].flags = static_cast<int32_t>(0x80000000u);
    std::copy_n(cyrillic.data(), 10, module_->layer[IndiceLayer(5)].nome);

    AddStandardStiliModulo(*module_);
    std::vector<OggettoEspanso> objects;
    // Labels: 36 letters at the limit (252 bytes), 40 and 37 past it (255 is the field's).
    const std::u16string labels[] = {repeat(greek, 36), repeat(cyrillic, 40), repeat(cjk, 37)};
    for (const std::u16string& text : labels) {
        OggettoEspanso o = Make(kTipoScritta);
        Put(o, 96, 1);
        o.fissa[105] = 1;
        o.layer = 5;
        PutI(o, LayoutTipoOggetto(kTipoScritta)->riferimento[kIndiceTesto], styleCode);
        std::memcpy(o.fissa + kOffScrittaTesto, text.data(), 2 * text.size());
        o.fissa[kOffScrittaNumCaratteri] = static_cast<uint8_t>(text.size());
        objects.push_back(o);
    }
    // A label of 40 Cyrillic letters in a plain style (the reduced kind carries it as it is).
    {
        OggettoEspanso o = Make(kTipoScritta);
        Put(o, 96, 1);
        o.fissa[105] = 1;
        RecordStileTesto plain{};
        std::memcpy(&plain, o.fissa + LayoutTipoOggetto(kTipoScritta)->slot[kIndiceTesto], sizeof plain);
        plain.MD = 2;
        plain.PB = 100;
        plain.PH = 0;
        std::memcpy(o.fissa + LayoutTipoOggetto(kTipoScritta)->slot[kIndiceTesto], &plain, sizeof plain);
        const std::u16string text = repeat(cyrillic, 40);
        std::memcpy(o.fissa + kOffScrittaTesto, text.data(), 2 * text.size());
        o.fissa[kOffScrittaNumCaratteri] = static_cast<uint8_t>(text.size());
        objects.push_back(o);
    }
    // A dimension whose points read nine Greek letters (63 bytes, the field's) and ten.
    OggettoEspanso d = Make(kTipoQuota);
    Put(d, 96, 2.5);
    Put(d, 104, 1);
    d.fissa[120] = 10;
    PutI(d, 124, 1); // the standard dimension style
    for (size_t letters : {size_t{9}, size_t{10}}) {
        uint8_t head[kDimTestaElementoQuota] = {};
        uint8_t body[kDimCorpoElementoQuota] = {};
        const double x = static_cast<double>(letters);
        std::memcpy(body, &x, 8);
        head[9] = static_cast<uint8_t>(letters);
        std::memcpy(body + 40, greek.data(), 2 * letters);
        int32_t position = 0;
        AccessElemQU(d, position, head, body, 12);
    }
    objects.push_back(d);
    // A text of two lines of CJK letters: 145 (1015 bytes, a whole row) and 146.
    OggettoEspanso t = Make(kTipoTesto);
    Put(t, 96, 2);
    t.fissa[129] = 1;
    {
        const std::u16string lines[] = {repeat(cjk, 145), repeat(cjk, 146)};
        std::vector<uint8_t> data;
        for (const std::u16string& line : lines)
            data.insert(data.end(), reinterpret_cast<const uint8_t*>(line.data()),
                        reinterpret_cast<const uint8_t*>(line.data() + line.size()));
        auto word = [&](int32_t x) {
            data.insert(data.end(), reinterpret_cast<uint8_t*>(&x), reinterpret_cast<uint8_t*>(&x) + 4);
        };
        word(2);
        word(2);
        word(2);
        for (const std::u16string& line : lines) {
            const auto bytes = static_cast<int16_t>(2 * line.size());
            data.insert(data.end(), reinterpret_cast<const uint8_t*>(&bytes),
                        reinterpret_cast<const uint8_t*>(&bytes) + 2);
        }
        Reallocate(t.variabile, static_cast<int32_t>(data.size()));
        t.dimVariabile = static_cast<int32_t>(data.size());
        std::memcpy(t.variabile, data.data(), data.size());
        PutI(t, 120, 2 * (145 + 146));
        PutI(t, 124, 4 + 4 * 2 + 2 * 2);
    }
    objects.push_back(t);
    std::vector<OggettoEspanso> before = Store(objects);

    std::vector<int32_t> codes;
    for (const OggettoEspanso& o : before)
        codes.push_back(o.codice);
    const double base[3] = {0, 0, 0};
    for (int32_t kind : {kFileGIFNativo, kFileGIFRidotto}) {
        SCOPED_TRACE(kind);
        MemFile f;
        esito_ = EsportaGIFKE(source_, *module_, codes.data(), static_cast<int32_t>(codes.size()), f.fd(),
                              base, 0.1, 0.1, kind);
        const std::string file = f.Contents();
        const gif_strict::StrictReading reading = gif_strict::ReadStrictly(file, kind == kFileGIFNativo);
        EXPECT_TRUE(reading.faults.empty()) << reading.faults.front();
        auto holds = [&reading](const char* block, const char* key, const std::u16string& text) {
            const std::vector<std::u16string> texts = gif_strict::StrictTexts(reading, block, key);
            return std::find(texts.begin(), texts.end(), text) != texts.end();
        };
        // Each label whole within 255 bytes, else cut at its last whole letter.
        const std::vector<std::u16string> rtexts = {labels[0], labels[1].substr(0, 36),
                                                    labels[2].substr(0, 36), labels[1].substr(0, 36)};
        if (kind == kFileGIFNativo) {
            EXPECT_EQ(gif_strict::StrictTexts(reading, "RTEXT", "TX"), rtexts);
            EXPECT_EQ(gif_strict::StrictTexts(reading, "DIMENSION", "TX"),
                      (std::vector<std::u16string>{greek.substr(0, 9), greek.substr(0, 9)}));
            EXPECT_TRUE(holds("STYLE TEXT", "NS", greek.substr(0, 4)));
            EXPECT_TRUE(holds("STYLE TEXT", "NF", cjk.substr(0, 9)));
            EXPECT_TRUE(holds("LAYER", "LN", cyrillic.substr(0, 9)));
        }
        if (kind == kFileGIFNativo) {
            EXPECT_EQ(gif_strict::StrictTexts(reading, "TTEXT", "TX"),
                      (std::vector<std::u16string>{repeat(cjk, 145), repeat(cjk, 145)}));
        } else {
            // The names whole; the labels and the text in a style the reduced kind cannot carry
            // go out letter by letter, the plain label whole, the dimension's texts as labels of
            // their own: no letter is lost.
            EXPECT_TRUE(holds("STYLE TEXT", "NS", greek.substr(0, 5)));
            EXPECT_TRUE(holds("STYLE TEXT", "NF", cjk.substr(0, 10)));
            EXPECT_TRUE(holds("LAYER", "LN", cyrillic.substr(0, 10)));
            EXPECT_TRUE(holds("RTEXT", "TX", labels[1]));
            std::u16string letters;
            int32_t dimensionTexts = 0;
            for (const std::u16string& text : gif_strict::StrictTexts(reading, "RTEXT", "TX")) {
                if (text == greek.substr(0, 9) || text == greek) {
                    ++dimensionTexts;
                    continue;
                }
                letters += text;
            }
            EXPECT_GE(dimensionTexts, 1);
            EXPECT_EQ(letters,
                      labels[0] + labels[1] + labels[2] + labels[1] + repeat(cjk, 145) + repeat(cjk, 146));
        }
        // Cut in the native kind: three labels, a dimension text, the style's name and face, the
        // layer's name and a line of the text; nothing in the reduced kind.
        EXPECT_EQ(esito_.testiModificati, kind == kFileGIFNativo ? 8 : 0);
        if (kind != kFileGIFNativo) continue;
        // The program's own reader takes the file back with the characters written.
        ASSERT_EQ(Import(file), 0) << gLastText;
        std::vector<std::u16string> back;
        for (OggettoEspanso& o : Stored(*Imported())) {
            if (o.tipo == kTipoScritta) {
                char16_t text[kMaxCaratteriScritta] = {};
                back.emplace_back(text, static_cast<size_t>(CaratteriScritta(o, text)));
            }
            TerminateOggetto(o);
        }
        EXPECT_EQ(back, rtexts);
    }
    Free(before);
}

TEST(WrittenOnceTable, NumbersModulesAndStylesFromOneCounter) {
    ContestoGIF c;
    EsportaGIF_MOD_Table(c, kModuloDisegno, 7, 0, 0, kClasseModulo);
    EsportaGIF_MOD_Table(c, kModuloDisegno, 7, 20101, 4, kClasseStile);
    EsportaGIF_MOD_Table(c, kModuloDisegno, 7, 20102, 4, kClasseStile);
    EsportaGIF_MOD_Table(c, kModuloDisegno, 7, 0, 3, kClasseLayer);
    EsportaGIF_MOD_Table(c, kModuloBlocco, 2, 0, 0, kClasseModulo);
    EsportaGIF_MOD_Table(c, kModuloDisegno, 7, 20101, 4, kClasseStile); // already there
    EXPECT_EQ(c.mappa.size(), 5u);
    EXPECT_EQ(EsportaGIF_Numero(c, kModuloDisegno, 7, 0, 0, kClasseModulo), 1);
    EXPECT_EQ(EsportaGIF_Numero(c, kModuloDisegno, 7, 20101, 4, kClasseStile), 2);
    EXPECT_EQ(EsportaGIF_Numero(c, kModuloDisegno, 7, 20102, 4, kClasseStile), 3);
    EXPECT_EQ(EsportaGIF_Numero(c, kModuloDisegno, 7, 0, 3, kClasseLayer), 0);
    EXPECT_EQ(EsportaGIF_Numero(c, kModuloBlocco, 2, 0, 0, kClasseModulo), 5);
    EXPECT_EQ(EsportaGIF_Scritto(c, kModuloDisegno, 7, 20101, 4, kClasseStile), 0);
    EXPECT_EQ(EsportaGIF_Scritto(c, kModuloDisegno, 7, 20101, 4, kClasseStile), 1);
}

} // namespace

} // namespace selection_export_test
