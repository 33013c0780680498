// Shared by the exchange tests: an in-memory file, the frame of a file, and one object of every
// kind that travels as a native block.
#pragma once

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "cad/engine/database/box.h"
#include "cad/engine/database/document_record.h"
#include "cad/engine/database/element_list.h"
#include "cad/engine/database/engine_primitives.h"
#include "cad/engine/database/module_record.h"
#include "cad/engine/database/module_store.h"
#include "cad/engine/database/object_access.h"
#include "cad/engine/database/object_record.h"
#include "cad/engine/database/object_types.h"
#include "cad/engine/database/style_record.h"
#include "cad/engine/database/style_table.h"
#include "cad/engine/database/ties.h"
#include "cad/engine/exchange/gif_context.h"
#include "cad/engine/exchange/gif_import.h"
#include "cad/engine/exchange/gif_rows.h"
#include "cad/engine/exchange/object_blocks.h"
#include "cad/engine/geometry/rotation.h"
#include "cad/engine/exchange/tests/mem_file.h"
#include "platform/core/message_box.h"

namespace gif_test {

// The header ends with a line break and the trailer opens with one, so blocks must be whole blocks
// in the same shape: each starts with an empty line and its "<>" row and ends with its own line
// break, as kModules does.
inline std::string Framed(const std::string& blocks) {
    return "\r\n<>\r\nTorvelimax\r\nSTART_GRAPHIC_INTERMEDIATE_FILE\r\n" + blocks +
           "\r\n<>\r\nTorvelimax\r\nEND_GRAPHIC_INTERMEDIATE_FILE\r\n";
}
// These numbers are the ones Blocks relies on: it writes its objects with HM 1 and passes 2 as the
// number of a repeated module, so these two blocks have to come before its result.
inline const std::string kModules = "\r\n<>\r\nMODULE\r\nDISEGNO\r\nNM Pianta\r\nHM 1\r\nLM 1\r\n"
                                    "\r\n<>\r\nMODULE\r\nBLOCK\r\nNM Porta\r\nHM 2\r\n";

// The offset counts bytes in the fixed part, so Put(o, 96, 3) fills bytes 96 to 103. The value is
// converted to double first, which is why integer fields go through PutI instead.
inline void Put(OggettoEspanso& o, int32_t off, double v) {
    std::memcpy(o.fissa + off, &v, 8);
}
// Writes four bytes only, so two counts can sit side by side, as at 120 and 124 in a text.
inline void PutI(OggettoEspanso& o, int32_t off, int32_t v) {
    std::memcpy(o.fissa + off, &v, 4);
}
inline void Origin(OggettoEspanso& o, double x, double y, double z) {
    Put(o, 0, x);
    Put(o, 8, y);
    Put(o, 16, z);
}
inline void Frame(OggettoEspanso& o, const MatriceRotazione& M) {
    std::memcpy(o.fissa + kOffMatrice, M.m, 72);
}
// Angles are in radians: 1.5707963267948966 is a quarter turn, and three zeros give the identity
// frame that Make starts from.
inline MatriceRotazione Rotation(double a1, double a2, double a3) {
    MatriceRotazione M;
    MatRotazZYX(M, a1, a2, a3);
    return M;
}

// A point added at the end of a dimension's points, with no text of its own.
inline void AddDimensionPoint(OggettoEspanso& dimension, double x, double y) {
    // Zeroed buffers leave everything except the two coordinates at zero, so the new point carries
    // no text.
    uint8_t head[kDimTestaElementoQuota] = {};
    uint8_t body[kDimCorpoElementoQuota] = {};
    std::memcpy(body, &x, 8);
    std::memcpy(body + 8, &y, 8);
    int32_t position = 0;
    AccessElemQU(dimension, position, head, body, kAccessoAggiungi);
}

// Builds a working object with an identity frame and inline styles, to be completed by the caller.
// It is not terminated here: whoever receives it must do that, as Store and Free do.
inline OggettoEspanso Make(int32_t tipo) {
    OggettoEspanso o{};
    CreateOggettoTipo(o, tipo);
    Frame(o, Rotation(0, 0, 0));
    // Own styles as a user would give them.
    const LayoutOggetto* layout = LayoutTipoOggetto(tipo);
    // A slot holds the offset of that style inside the fixed part and is negative when the kind
    // has no such style. Without these tests the style would be written in front of the fixed
    // part.
    if (layout->slot[0] >= 0) PutI(o, layout->slot[0], 0x0000FF);
    if (layout->slot[1] >= 0) {
        RecordStileLinea line{};
        line.TY = 1;
        line.sp = 0.25;
        line.lc = 1;
        std::memcpy(o.fissa + layout->slot[1], &line, sizeof line);
    }
    if (layout->slot[2] >= 0) {
        RecordStileTesto text{};
        text.hc = 2.5;
        text.BC = 80;
        text.NN = 5;
        std::copy_n(u"Arial", 5, text.NF);
        // The copy stops after 16 bytes plus the name, five characters of two bytes each. A longer
        // font name needs NN, the character count and the 10 changed together.
        std::memcpy(o.fissa + layout->slot[2], &text, 16 + 10);
    }
    if (layout->slot[5] >= 0) {
        RecordStilePunto point{};
        point.dm = 0.5;
        point.TY = 2;
        std::memcpy(o.fissa + layout->slot[5], &point, sizeof point);
    }
    if (tipo != kTipoPunto && tipo != kTipoPolilinea && LayoutTipoOggetto(tipo)->slot[1] >= 0) {
        // Curves always carry one width pair.
        o.numReali = 2;
        // Both widths start at zero so that a kind can set just one of them: the kTipoRetta object
        // changes the first and the circle the second.
        o.reali[0] = o.reali[1] = 0;
    }
    return o;
}

// Points are x, y, z triples: EveryKind passes one for a segment, two for an arc and three for a
// kElementoCSpline.
inline void AddElement(OggettoEspanso& pl, int32_t kind, std::vector<double> points) {
    int32_t header[2] = {kind, 0};
    int32_t position = 0;
    AccessElemPL(pl, position, header, points.data(), 12);
}

// One object of every kind that travels as a native block.
inline std::vector<OggettoEspanso> EveryKind() {
    std::vector<OggettoEspanso> v;
    auto add = [&](int32_t tipo, const std::function<void(OggettoEspanso&)>& fill) {
        // The object is copied into the list and deliberately not terminated here, because the
        // list entry goes on using its storage.
        OggettoEspanso o = Make(tipo);
        fill(o);
        v.push_back(o);
    };
    add(kTipoPunto, [](OggettoEspanso& o) {
        Put(o, 96, 1.5);
        Origin(o, 4, 5, 0);
    });
    add(kTipoRetta, [](OggettoEspanso& o) {
        Origin(o, 1, 2, 0);
        Put(o, 96, 3);
        o.reali[0] = 0.5;
    });
    add(kTipoQSpline, [](OggettoEspanso& o) {
        Put(o, 96, 1);
        Put(o, 128, 2);
        Put(o, 120, 3);
    });
    add(kTipoCSpline, [](OggettoEspanso& o) {
        // A frame turned about three axes at once exercises the way back through the angles, which
        // an identity frame would not.
        Frame(o, Rotation(0.3, -0.2, 1.1));
        Put(o, 96, 1);
        Put(o, 128, 2);
        Put(o, 144, 3);
        Put(o, 152, -1.25);
    });
    add(kTipoArcoCerchio, [](OggettoEspanso& o) {
        Frame(o, Rotation(0, 0, 1.5707963267948966));
        Put(o, 96, 2);
        Put(o, 104, 0.5);
        Put(o, 112, -1);
    });
    add(kTipoArcoEllisse, [](OggettoEspanso& o) {
        Put(o, 96, 3);
        Put(o, 104, 2);
        Put(o, 112, -1);
        Put(o, 120, 6.283185307179586);
    });
    add(kTipoRettangolo, [](OggettoEspanso& o) {
        Put(o, 96, 3);
        Put(o, 104, 2);
        o.fissa[112] = 2;
    });
    add(kTipoCerchio, [](OggettoEspanso& o) {
        // The last coordinate has nine digits, more than the eight that travel. It may come back
        // as 123456790, one off, which ExpectSame accepts because its tolerance there is about
        // 12.3.
        Origin(o, -7, 1e-5, 123456789.0);
        Put(o, 96, 2);
        o.reali[1] = 0.25;
    });
    add(kTipoEllisse, [](OggettoEspanso& o) {
        Put(o, 96, 3);
        Put(o, 104, 1);
    });
    add(kTipoPoligono, [](OggettoEspanso& o) {
        Put(o, 96, 3);
        PutI(o, kOffPoligonoLati, 6);
    });
    add(kTipoPolilinea, [](OggettoEspanso& o) {
        AddElement(o, kElementoSegmento, {1, 0, 0});
        AddElement(o, kElementoArco, {1.5, 0.5, 0, 1, 1, 0});
        AddElement(o, kElementoCSpline, {0, 1, 0, 0, 2, 0.5, -1, 2, 0});
        o.fissa[kOffPolilineaChiusa] = 1;
        // Make gives polylines no widths, so they are set here: three elements with one pair each
        // make six values. Entries 2 and 3 are the pair of the second element, the arc.
        o.numReali = 6;
        std::fill(o.reali, o.reali + 6, 0.0);
        o.reali[2] = 0.1;
        o.reali[3] = 0.2;
    });
    add(kTipoScritta, [](OggettoEspanso& o) {
        Put(o, 96, 1);
        o.fissa[105] = 5;
        const std::u16string text = u"Quota \u20AC 12";
        std::memcpy(o.fissa + kOffScrittaTesto, text.data(), 2 * text.size());
        // The count is in characters, not bytes, and fits in one byte: this text has 10 characters
        // and takes 20 bytes.
        o.fissa[kOffScrittaNumCaratteri] = static_cast<uint8_t>(text.size());
    });
    add(kTipoTesto, [](OggettoEspanso& o) {
        Put(o, 96, 2);
        Put(o, 104, 0.5);
        Put(o, 112, 3);
        o.fissa[129] = 1;
        // Three lines, the second empty: characters, then count, descriptor sizes, byte lengths.
        const std::u16string chars = u"PrimaTerza";
        std::vector<uint8_t> data(2 * chars.size());
        std::memcpy(data.data(), chars.data(), data.size());
        auto word = [&](int32_t x) {
            data.insert(data.end(), reinterpret_cast<uint8_t*>(&x), reinterpret_cast<uint8_t*>(&x) + 4);
        };
        auto half = [&](int16_t x) {
            data.insert(data.end(), reinterpret_cast<uint8_t*>(&x), reinterpret_cast<uint8_t*>(&x) + 2);
        };
        // The table after the characters takes 22 bytes: 4 for the line count, 12 for three
        // descriptor sizes and 6 for three byte lengths. The lengths 10, 0 and 10 add up to the 20
        // bytes of characters.
        word(3);
        word(2), word(2), word(2);
        half(10), half(0), half(10);
        // The block is at least 64 bytes, though only 42 are filled here. ExpectSame therefore
        // compares the 20 + 22 bytes given by the two fields below, not the whole block.
        Reallocate(o.variabile, static_cast<int32_t>(std::max<size_t>(64, data.size())));
        o.dimVariabile = static_cast<int32_t>(std::max<size_t>(64, data.size()));
        std::memcpy(o.variabile, data.data(), data.size());
        PutI(o, 120, 20);
        PutI(o, 124, 22);
    });
    add(kTipoModulo, [](OggettoEspanso& o) {
        Put(o, 96, 1);
        Put(o, 104, 2);
        Put(o, 112, 1);
        o.fissa[128] = kModoSpecchiato;
    });
    add(kTipoSuperficie, [](OggettoEspanso& o) {
        // 12 points, one face of 12 vertices and a triangle: rows of 10 and 2.
        std::vector<uint8_t> data;
        // Only point 3 is raised to z = 1, so the points do not all lie in one plane.
        for (int i = 0; i < 12; ++i) {
            double p[3] = {i * 0.5, 3.0 - i, i == 3 ? 1.0 : 0.0};
            data.insert(data.end(), reinterpret_cast<uint8_t*>(p), reinterpret_cast<uint8_t*>(p) + 24);
        }
        // Vertex counts of the two faces come first, then their 1-based point numbers. With 288
        // bytes of points and 17 integers the data is 356 bytes long, and the three size fields
        // below must agree with it.
        std::vector<int32_t> ints = {12, 3};
        for (int i = 1; i <= 12; ++i)
            ints.push_back(i);
        ints.insert(ints.end(), {1, 2, 3});
        data.insert(data.end(), reinterpret_cast<uint8_t*>(ints.data()),
                    reinterpret_cast<uint8_t*>(ints.data() + ints.size()));
        Reallocate(o.variabile, static_cast<int32_t>(data.size()));
        o.dimVariabile = static_cast<int32_t>(data.size());
        std::memcpy(o.variabile, data.data(), data.size());
        PutI(o, kOffSuperficieNumVertici, 12);
        PutI(o, kOffSuperficieNumFacce, 2);
        PutI(o, kOffSuperficieDimVariabile, static_cast<int32_t>(data.size()));
        o.fissa[kOffSuperficieChiusura] = 1;
    });
    add(kTipoPrisma, [](OggettoEspanso& o) {
        Put(o, 96, 1);
        Put(o, 104, 2);
        Put(o, 112, 3);
    });
    add(kTipoCilindro, [](OggettoEspanso& o) {
        Put(o, 96, 1);
        Put(o, 104, 4);
        PutI(o, 112, 80);
    });
    add(kTipoRiempimento, [](OggettoEspanso& o) {
        // A solid fill bounded by its own circle and polygon (absolute frames).
        Put(o, kOffRiempimentoScala, 1.0);
        // Any mode other than 3 keeps the fill from repeating a module, so no module kind and code
        // are needed.
        o.fissa[kOffRiempimentoModo] = 1;
        PutI(o, 124, -1);
        uint8_t circle[112] = {};
        MatriceRotazione I = Rotation(0, 0, 0);
        std::memcpy(circle + kOffMatrice, I.m, 72);
        double x = 2, r = 1.25;
        std::memcpy(circle, &x, 8);
        std::memcpy(circle + 96, &r, 8);
        // An element header is its kind followed by the size of its body in bytes. The polygon
        // below has the same size, so only the kind is replaced.
        int32_t header[2] = {kTipoCerchio, 112};
        int32_t position = 0;
        AccessElemFI(o, position, header, circle, 12);
        uint8_t polygon[112] = {};
        std::memcpy(polygon + kOffMatrice, I.m, 72);
        std::memcpy(polygon + 96, &r, 8);
        int32_t sides = 21;
        std::memcpy(polygon + kOffPoligonoLati, &sides, 4);
        header[0] = kTipoPoligono;
        AccessElemFI(o, position, header, polygon, 12);
    });
    for (OggettoEspanso& o : v)
        o.layer = 0;
    return v;
}

inline std::string gLastText;
// Answers every message box at once, so a test never waits for a user, and keeps only the text of
// the latest one.
inline int32_t Record(const platform::MessageBoxRequest& request) {
    gLastText = request.text;
    return platform::kMessageOk;
}

// A source document with one drawing module, and a target document that imports files.
class ExchangeFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        // Installed before the documents exist and restored after they are terminated, so a
        // message raised by either step also ends in Record. The text is cleared last, leaving a
        // test only its own messages.
        previous_ = platform::SetMessageBoxHandler(&Record);
        CreateDocumento(source_);
        CreateDocumento(target_);
        InsertNewModulo(source_, module_, kModuloDisegno, u"Sorgente");
        gLastText.clear();
    }
    void TearDown() override {
        TerminateDocumento(source_);
        TerminateDocumento(target_);
        platform::SetMessageBoxHandler(previous_);
    }
    // Stores the objects in the source module and gives them back as the module holds them.
    std::vector<OggettoEspanso> Store(std::vector<OggettoEspanso> objects) {
        // Inserting at count + 1 appends, so the module keeps the order of the list. The objects
        // passed in are terminated here and must not be used again; the returned ones are new and
        // go to Free.
        for (OggettoEspanso& o : objects) {
            AccessMDOgg(source_, *module_, o, module_->oggetti.count + 1, kAccessoInserisci, 0, 0);
            TerminateOggetto(o);
        }
        return Stored(*module_);
    }
    static std::vector<OggettoEspanso> Stored(const RecordModulo& module) {
        std::vector<OggettoEspanso> out;
        // Module positions are 1-based. Each expanded object has its own storage, which the caller
        // releases with Free.
        for (int32_t i = 1; i <= module.oggetti.count; ++i) {
            OggettoEspanso o{};
            CreateOggetto(o);
            EspandiOggettoModulo(module, i, o);
            out.push_back(o);
        }
        return out;
    }
    // The native blocks of the objects as the export writes them into module 1.
    static std::string Blocks(const std::vector<OggettoEspanso>& objects) {
        MemFile f;
        ContestoGIF w;
        w.file = f.fd();
        w.HM = 1;
        for (const OggettoEspanso& stored : objects) {
            // RaddrizzaRiflessione may change the object, so it works on a copy and the stored one
            // stays fit for comparison.
            OggettoEspanso o{};
            CreateOggetto(o);
            CopyOggetto(o, stored);
            RaddrizzaRiflessione(o);
            // Same rule as in EsportaGIF: only fills and objects with ties carry their code,
            // others write 0.
            w.HO = (o.tipo == kTipoRiempimento || o.numLegami > 0) ? o.codice : 0;
            EsportaGIF_Oggetto(w, o, 2);
            TerminateOggetto(o);
        }
        return f.Contents();
    }
    int32_t Import(const std::string& bytes) {
        MemFile f(bytes);
        // Stays -1 if the import sets no result.
        int32_t result = -1;
        ImportaGrInFile_CtrlCapStip(target_, f.fd(), kModuloDisegno, rootKind_, rootCode_, result);
        return result;
    }
    RecordModulo* Imported() {
        RecordModulo* m = nullptr;
        // Before an import has set the root kind the answer is null. The module belongs to target_
        // and is valid only until TearDown.
        if (rootKind_ != 0) GetPointerModulo(target_, rootKind_, rootCode_, m);
        return m;
    }
    static void Free(std::vector<OggettoEspanso>& v) {
        for (OggettoEspanso& o : v)
            TerminateOggetto(o);
    }

    RecordDocumento source_{}, target_{};
    RecordModulo* module_ = nullptr;
    int32_t rootKind_ = 0, rootCode_ = 0;
    platform::MessageBoxHandler previous_ = nullptr;
};

// Compares a, the expected object, with b. A failed ASSERT leaves only this function, so the
// calling test goes on with its next statement.
inline void ExpectSame(const OggettoEspanso& a, const OggettoEspanso& b) {
    ASSERT_EQ(a.tipo, b.tipo);
    EXPECT_EQ(a.layer, b.layer) << a.tipo;
    ASSERT_EQ(a.dimFissa, b.dimFissa) << a.tipo;
    for (int32_t k = 0; k < a.dimFissa; ++k)
        if (a.fissa[k] != b.fissa[k]) {
            // Reals travel as 8 significant digits; the frame comes back through its angles.
            if (k < 96 || (a.tipo != kTipoScritta && a.tipo != kTipoTesto)) {
                // Goes back to the start of the real that holds the differing byte: for byte 107
                // that is 104. If the two reals are close enough, k moves to 111 and the loop
                // continues at 112.
                const int32_t at = k - k % 8;
                double x, y;
                std::memcpy(&x, a.fissa + at, 8);
                std::memcpy(&y, b.fissa + at, 8);
                // The tolerance is absolute up to 1 and relative above it.
                if (std::isfinite(x) && std::fabs(x - y) <= 1e-7 * std::max(1.0, std::fabs(x))) {
                    k = at + 7;
                    continue;
                }
            }
            ADD_FAILURE() << "type " << a.tipo << " differs at byte " << k;
            // One failure per object is enough; the following bytes would mostly repeat it.
            break;
        }
    ASSERT_EQ(a.numReali, b.numReali) << a.tipo;
    // Widths get no such tolerance, only the few units in the last place that EXPECT_DOUBLE_EQ
    // allows, so test objects should use widths with few digits, such as 0.25.
    for (int32_t i = 0; i < a.numReali; ++i)
        EXPECT_DOUBLE_EQ(a.reali[i], b.reali[i]) << a.tipo;
    const int32_t used = NumeroElementiLista(a) >= 0 ? a.dimVariabile : 0;
    (void)used;
    if (a.tipo == kTipoPolilinea || a.tipo == kTipoRiempimento || a.tipo == kTipoQuota) {
        ASSERT_EQ(NumeroElementiLista(a), NumeroElementiLista(b)) << a.tipo;
        for (int32_t i = 1; i <= NumeroElementiLista(a); ++i) {
            uint8_t *ha, *ba, *hb, *bb;
            ASSERT_TRUE(ElementoLista(a, i, ha, ba));
            ASSERT_TRUE(ElementoLista(b, i, hb, bb));
            int32_t size;
            // The second header word is the body size, so a circle of 112 bytes is compared as 14
            // reals.
            std::memcpy(&size, ha + 4, 4);
            EXPECT_EQ(std::memcmp(ha, hb, 8), 0) << a.tipo;
            for (int32_t k = 0; k + 8 <= size; k += 8) {
                double x, y;
                std::memcpy(&x, ba + k, 8);
                std::memcpy(&y, bb + k, 8);
                EXPECT_NEAR(x, y, 1e-7 * std::max(1.0, std::fabs(x)))
                    << a.tipo << " element " << i << " at " << k;
            }
        }
    } else if (a.tipo == kTipoTesto || a.tipo == kTipoSuperficie) {
        int32_t size = 0;
        if (a.tipo == kTipoTesto) {
            int32_t c, t;
            std::memcpy(&c, a.fissa + 120, 4);
            std::memcpy(&t, a.fissa + 124, 4);
            size = c + t;
        } else {
            std::memcpy(&size, a.fissa + kOffSuperficieDimVariabile, 4);
        }
        // Must stop the function when it fails, since the comparison below would read past the end
        // of b's block.
        ASSERT_LE(size, b.dimVariabile);
        EXPECT_EQ(std::memcmp(a.variabile, b.variabile, static_cast<size_t>(size)), 0) << a.tipo;
    }
}

} // namespace gif_test
