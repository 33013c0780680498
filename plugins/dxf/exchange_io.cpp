// Reading an exchange file into the model and writing the model back as an exchange file.
#include <charconv>
#include <cstdio>
#include <cstring>
#include <unordered_map>

#include "plugins/dxf/exchange_model.h"
#include "plugins/dxf/number_text.h"
#include "plugins/dxf/run_state.h"
#include "plugins/dxf/text_file.h"

namespace {

// Reads an exchange file row by row into modules, layers, styles and objects, and writes such a
// model back in the same row format. Read checks the opening rows, then hands each "<>" block to
// the reader of its kind, which takes rows up to the next marker and attaches the result to the
// module whose number it names; a module must therefore come before its contents. After the last
// block, ResolveFillTies copies tied outlines into the fills. Write emits the same framing with
// each module ahead of its layers, styles and objects. Errors deep in nested sub-blocks travel
// through the malformed mark of the shared file.
constexpr const char* kProductWord = "Torvelimax";
constexpr const char* kStartRow = "START_GRAPHIC_INTERMEDIATE_FILE";
constexpr const char* kEndRow = "END_GRAPHIC_INTERMEDIATE_FILE";
constexpr const char* kBlockMarker = "<>";

// Real files nest sub-blocks two or three deep (fill, polyline, segment); a deeper nest is hostile
// and would exhaust the stack when read, copied, written or destroyed.
constexpr int32_t kMaxSubBlockDepth = 64;

// A null row, which is what the end of the file gives, equals no text, so callers can pass
// NextRow's result straight in.
bool Is(const char* row, const char* text) {
    return row != nullptr && std::strcmp(row, text) == 0;
}

// Takes the rows of a block up to the next "<>" row (pushed back for the main loop) or the end,
// handing each non-empty one to take. Empty rows carry no key: the CAD's writer puts one before
// every block marker and its reader passes them over, so they are not keys here either.
template <typename Take> bool TakeBlockRows(CCIF_TextFile& file, Take take) {
    // The false result means that take refused a row. The block readers ignore it, because a
    // refusal goes with the malformed mark, which Read tests after each block.
    while (const char* row = file.NextRow()) {
        if (Is(row, kBlockMarker)) {
            // Read expects the marker as the first row of its next round; without the push-back it
            // would meet the block's name instead and fail.
            file.PushBack();
            return true;
        }
        if (row[0] == '\0') continue;
        if (!take(row)) return false;
    }
    return true;
}

// The integer value of a key row (the text from its fourth byte).
int32_t RowInt(const char* row) {
    // A row is a two-byte key, one separator and the value: "HM 12" gives 12. The length test
    // keeps row + 3 from pointing past the end of a shorter row such as "HM", which gives 0.
    return std::strlen(row) >= 4 ? dxf::TextToInt(row + 3) : 0;
}

// Only the first two bytes count. The test for an empty row comes before row[1] is read.
bool KeyIs(const char* row, const char* key) {
    return row[0] == key[0] && row[0] != '\0' && row[1] == key[1];
}

// Copies every occurrence of each key, key by key, from source to target.
void CopyKeys(CCIF_Paragraph& target, const CCIF_Paragraph& source, std::initializer_list<const char*> keys) {
    // The target gets the keys in the order of the list, and repeats of one key in source order:
    // xc 1, yc 2, xc 3 with the list xc, yc becomes xc 1, xc 3, yc 2.
    for (const char* key : keys) {
        uint16_t unit = CCIF_MakeKey(key);
        for (int32_t i = 0; i < source.KeyCount(); ++i)
            if (source.KeyAt(i) == unit) target.AddKey(key, source.ValueAt(i));
    }
}

void WriteRow(CCIF_TextFile& file, const char* row) {
    file.WriteLine(row);
}

void WriteBlockStart(CCIF_TextFile& file) {
    WriteRow(file, "");
    WriteRow(file, kBlockMarker);
}

} // namespace

// ---- Reading ----

CCIF_SubParagraph* CCIF_SubParagraph::Read(CCIF_TextFile& file, int32_t depth) {
    // The caller has already taken the "<<" row, so the next row names the kind. A null result
    // means either an unknown kind, with the file still in order, or a nest that is too deep, with
    // the file marked malformed.
    const char* kindRow = file.NextRow();
    int32_t kind = CCIF_FindSubBlockKind(kindRow);
    if (kind < 0) return nullptr;
    if (depth >= kMaxSubBlockDepth) {
        file.MarkMalformed();
        return nullptr;
    }
    // The unique_ptr frees the half-built tree if a row throws; ownership passes to the caller
    // only at the release below.
    auto block = std::make_unique<CCIF_SubParagraph>(kind);
    // The tag is the first two bytes of the kind row as written.
    block->tag = CCIF_MakeKey(kindRow);
    while (const char* row = file.NextRow()) {
        if (Is(row, ">>")) break;
        if (Is(row, kBlockMarker)) {
            // A block marker inside a sub-block: the sub-block was never closed.
            file.MarkMalformed();
            // The marker is left for the outer readers, but the malformed mark makes each of them
            // stop as well, so Read ends with an error.
            file.PushBack();
            break;
        }
        if (row[0] == '\0') continue;
        if (Is(row, "<<"))
            block->AddChild(Read(file, depth + 1));
        else
            block->AddKeyRow(row);
        // A nested Read may have set the mark. Testing it here unwinds every level at once instead
        // of reading on in the outer block.
        if (file.Malformed()) break;
    }
    return block.release();
}

// Files the sub-block by its kind: kSubLine and above are geometry, kSubBL is a hatch line, the
// rest are style parts. The order of the kind values therefore matters. The result 1 means that
// nothing was added; ReadObject relies on the malformed mark instead.
int32_t CCIF_Object::ReadSubBlock(CCIF_TextFile& file) {
    CCIF_SubParagraph* block = CCIF_SubParagraph::Read(file);
    if (block == nullptr) return 1;
    if (block->kind >= kSubLine)
        AddChild(block);
    else if (block->kind == kSubBL)
        hatchLines.emplace_back(block);
    else
        styleParts.emplace_back(block);
    return 0;
}

int32_t CCIF_ExportClass::ReadModule(CCIF_TextFile& file) {
    const char* kindRow = file.NextRow();
    int32_t kind = -1;
    // Only the start of the row is compared, so text after the word does not matter.
    if (kindRow != nullptr && std::strncmp(kindRow, "DISEGNO", 7) == 0)
        kind = 0;
    else if (kindRow != nullptr && std::strncmp(kindRow, "BLOCK", 5) == 0)
        kind = 1;
    if (kind < 0) return 1;
    auto module = std::make_unique<CCIF_Module>();
    module->kind = kind;
    // Each row is kept as a key, and HM and LM are also parsed into members. The keys are what
    // Write puts out, the members are what the code looks up; if a key is repeated, its last row
    // sets the member.
    TakeBlockRows(file, [&](const char* row) {
        module->AddKeyRow(row);
        if (KeyIs(row, "HM"))
            module->number = RowInt(row);
        else if (KeyIs(row, "LM"))
            module->marked = RowInt(row);
        return true;
    });
    // Must precede the move, which empties module. emplace keeps the first module of a number:
    // with two modules numbered 3, both are stored, but later blocks naming 3 go to the first. The
    // pointer stays good when modules grows, since only the unique_ptr moves.
    readModules_.emplace(module->number, module.get());
    modules.push_back(std::move(module));
    return 0;
}

int32_t CCIF_ExportClass::ReadLayer(CCIF_TextFile& file) {
    auto layer = std::make_unique<CCIF_Layer>();
    TakeBlockRows(file, [&](const char* row) {
        layer->AddKeyRow(row);
        if (KeyIs(row, "HM")) layer->number = RowInt(row);
        return true;
    });
    // HM names the owning module, which must have been read already. If it was not, the result 4
    // makes Read fail and the layer is freed here.
    CCIF_Module* owner = ReadOwner(layer->number);
    if (owner == nullptr) return 4;
    owner->layers.push_back(std::move(layer));
    return 0;
}

int32_t CCIF_ExportClass::ReadStyle(CCIF_TextFile& file) {
    const char* kindRow = file.NextRow();
    int32_t kind = -1;
    // The first kind whose name begins the row wins, and a null row leaves the kind at -1.
    for (int32_t k = 0; k < kStyleKindCount && kindRow != nullptr; ++k) {
        const char* name = CCIF_StyleKindName(k);
        if (std::strncmp(kindRow, name, std::strlen(name)) == 0) {
            kind = k;
            break;
        }
    }
    if (kind < 0) return 1;
    auto style = std::make_unique<CCIF_Style>(kind);
    TakeBlockRows(file, [&](const char* row) {
        // Has to be tested before AddKeyRow, or the opening row of a sub-block would be stored as
        // a key. A sub-block of unknown kind gives null and is passed over; only a malformed file
        // stops the block.
        if (Is(row, "<<")) {
            if (CCIF_SubParagraph* part = CCIF_SubParagraph::Read(file)) style->parts.emplace_back(part);
            return !file.Malformed();
        }
        style->AddKeyRow(row);
        if (KeyIs(row, "HM"))
            style->moduleNumber = RowInt(row);
        else if (KeyIs(row, "HS"))
            style->serial = RowInt(row);
        return true;
    });
    CCIF_Module* owner = ReadOwner(style->moduleNumber);
    if (owner == nullptr) return 4;
    owner->AddStyle(style.release());
    return 0;
}

// An object block has no kind row of its own: its kind comes from the block name that Read has
// already matched. The rows that follow are keys and sub-blocks in any order.
int32_t CCIF_ExportClass::ReadObject(CCIF_TextFile& file, int32_t kind) {
    auto object = std::make_unique<CCIF_Object>(kind);
    TakeBlockRows(file, [&](const char* row) {
        if (Is(row, "<<")) {
            object->ReadSubBlock(file);
            return !file.Malformed();
        }
        object->AddKeyRow(row);
        if (KeyIs(row, "HM")) object->moduleNumber = RowInt(row);
        return true;
    });
    CCIF_Module* owner = ReadOwner(object->moduleNumber);
    if (owner == nullptr) return 4;
    owner->objects.push_back(std::move(object));
    return 0;
}

// Returns 0 on success, 1 when the file does not open, 3 for a wrong structure, a missing owner
// module or an exhausted copy budget, and 5 when the data file block has a V1 other than 0. The
// separate results of the block readers all end up as 3.
int32_t CCIF_ExportClass::Read(const char* path) {
    CCIF_TextFile file;
    if (file.Open(path, 1) == 0) return 1;
    uint32_t size = file.FileSize();
    if (runState.messageWindow != nullptr && size > kProgressThreshold)
        progressWindow = runState.messageWindow;
    // Progress values are signed, so larger sizes are capped: 3,000,000,000 is sent as
    // 2,147,483,647 rather than as a negative number.
    SendProgress(progressWindow, 0, static_cast<int32_t>(size > 0x7FFFFFFF ? 0x7FFFFFFF : size));

    bool failed = false;
    bool headerSeen = false;
    bool trailerSeen = false;
    // Each round starts at a block marker. The first block has to be the opening pair of rows, and
    // headerSeen lets normal blocks through after it.
    for (;;) {
        const char* row = file.NextRow();
        while (row != nullptr && row[0] == '\0')
            row = file.NextRow();
        if (row == nullptr) break;
        // After the trailer only empty rows may follow.
        if (trailerSeen || !Is(row, kBlockMarker)) {
            failed = true;
            break;
        }
        row = file.NextRow();
        if (row == nullptr) break;
        if (!headerSeen) {
            if (!Is(row, kProductWord)) {
                failed = true;
                break;
            }
            row = file.NextRow();
            if (row == nullptr) break;
            if (!Is(row, kStartRow)) {
                failed = true;
                break;
            }
            headerSeen = true;
            continue;
        }
        int32_t kind = CCIF_FindBlockKind(row);
        int32_t result = 0;
        if (kind == kBlockModule) {
            result = ReadModule(file);
        } else if (kind == kBlockLayer) {
            result = ReadLayer(file);
        } else if (kind == kBlockStyle) {
            result = ReadStyle(file);
        } else if (kind == kBlockDataFile) {
            TakeBlockRows(file, [&](const char* key) {
                dataFile.AddKeyRow(key);
                return true;
            });
        } else if (kind >= kBlockPoint) {
            result = ReadObject(file, kind);
            uint32_t position = file.Position();
            SendProgress(progressWindow, 1,
                         static_cast<int32_t>(position > 0x7FFFFFFF ? 0x7FFFFFFF : position));
        } else {
            // The trailer starts with the same word as the header, so its second row decides. That
            // row is read only if the first one matched, and any other unknown block fails.
            if (!Is(row, kProductWord) || !Is(file.NextRow(), kEndRow)) {
                failed = true;
                break;
            }
            trailerSeen = true;
            continue;
        }
        // Both tests are needed: a malformed sub-block does not show in the result of ReadStyle or
        // ReadObject.
        if (result != 0 || file.Malformed()) {
            failed = true;
            break;
        }
    }
    file.Close();
    SendProgress(progressWindow, 2, 0);
    if (failed) return 3;
    if (dataFile.HasKey("V1") && dataFile.GetInt("V1") != 0) return 5;
    // Copies made for fill ties may not grow the model far beyond what the file itself holds:
    // a few polylines tied by many fills could otherwise multiply it without bound.
    int64_t budget = 4000000 + int64_t{size} / 4;
    // The budget is passed by reference and runs down across all modules together. A file of
    // 8,000,000 bytes starts with 6,000,000 units.
    for (const auto& module : modules)
        if (module->ResolveFillTies(budget) != 0) return 3;
    return 0;
}

CCIF_Module* CCIF_ExportClass::ReadOwner(int32_t number) const {
    auto found = readModules_.find(number);
    return found != readModules_.end() ? found->second : nullptr;
}

// ---- Fill ties ----

namespace {

// Keys and sub-blocks of a sub-block tree, for the copy budget.
int64_t TreeSize(const CCIF_SubParagraph& block) {
    // Counts one for the block itself, one per key, and the same for everything below it: 3 keys
    // and two children with 2 keys each make 4 + 3 + 3 = 10.
    int64_t size = 1 + block.KeyCount();
    for (const auto& child : block.children)
        size += TreeSize(*child);
    return size;
}

} // namespace

// Gives each fill that asks for it a sub-block copied from every object its TI keys name. Ties
// reach only objects of the same module. The result 1 means the budget ran out; fills handled
// before that keep their copies, and Read turns the result into 3.
int32_t CCIF_Module::ResolveFillTies(int64_t& budget) {
    // The first object of each number, found once instead of by a walk per tie.
    std::unordered_map<int32_t, CCIF_Object*> byNumber;
    // emplace keeps the first object when a number occurs twice. The pointers stay valid because
    // the list of objects does not change below.
    for (const auto& object : objects)
        byNumber.emplace(object->GetInt("HO"), object.get());

    for (const auto& fill : objects) {
        // Only fills with bit 2 set in FM take part: 2 and 3 do, 1 and 4 do not.
        if (fill->kind != kBlockFill || (fill->GetInt("FM") & 2) == 0) continue;
        const uint16_t tieKey = CCIF_MakeKey("TI");
        // The keys of the fill do not change below: only its sub-blocks grow.
        for (int32_t i = 0; i < fill->KeyCount(); ++i) {
            if (fill->KeyAt(i) != tieKey) continue;
            int32_t tie = dxf::TextToInt(fill->ValueAt(i));
            auto found = byNumber.find(tie);
            // A tie to a number that no object in this module has is passed over, not treated as
            // an error.
            if (found == byNumber.end()) continue;
            const CCIF_Object& tied = *found->second;
            int32_t subKind = 0;
            switch (tied.kind) {
            case kBlockCircleArc:
                subKind = kSubCircleArc;
                break;
            case kBlockEllipseArc:
                subKind = kSubEllipseArc;
                break;
            case kBlockCircle:
                subKind = kSubCircle;
                break;
            case kBlockEllipse:
                subKind = kSubEllipse;
                break;
            case kBlockPolyline:
                subKind = kSubPolyline;
                break;
            default:
                break;
            }
            auto boundary = std::make_unique<CCIF_SubParagraph>(subKind);
            // The copy keeps the number of the object it came from, ahead of the copied keys.
            boundary->AddKeyInt("TI", tie);
            switch (tied.kind) {
            case kBlockCircleArc:
                CopyKeys(*boundary, tied, {"xc", "yc", "xy", "rc", "aa"});
                break;
            case kBlockEllipseArc:
                CopyKeys(*boundary, tied, {"xc", "yc", "xy", "rx", "ry", "a1", "aa"});
                break;
            case kBlockCircle:
                CopyKeys(*boundary, tied, {"xc", "yc", "xy", "rc"});
                break;
            case kBlockEllipse:
                CopyKeys(*boundary, tied, {"xc", "yc", "xy", "rx", "ry"});
                break;
            case kBlockPolyline:
                CopyKeys(*boundary, tied, {"CH"});
                for (const auto& segment : tied.geometric) {
                    // Charged before the copy is made, so a segment that would exceed the budget
                    // is never allocated.
                    budget -= TreeSize(*segment);
                    if (budget < 0) return 1;
                    boundary->AddChild(new CCIF_SubParagraph(*segment));
                }
                break;
            default:
                break;
            }
            // Pays for the new block and its own keys only, since the segments were charged above.
            // A circle with one each of xc, yc, xy and rc, plus TI, costs 1 + 5 = 6.
            budget -= 1 + boundary->KeyCount();
            if (budget < 0) return 1;
            fill->AddChild(boundary.release());
        }
    }
    return 0;
}

// ---- Writing ----

void CCIF_Paragraph::WriteKeys(CCIF_TextFile& file) const {
    for (int32_t i = 0; i < KeyCount(); ++i) {
        const uint16_t unit = KeyAt(i);
        // A bare row has no key part; its value is the entire row and goes out as it is.
        if (unit == kBareRowKey) {
            file.WriteLine(ValueAt(i));
            continue;
        }
        char key[3];
        int32_t length = 0;
        // A key padded with zero bytes (from a row shorter than two bytes) writes its real bytes.
        if ((unit & 0xFF) != 0) key[length++] = static_cast<char>(unit & 0xFF);
        if ((unit >> 8) != 0) key[length++] = static_cast<char>(unit >> 8);
        key[length++] = ' ';
        const char* value = ValueAt(i);
        const size_t valueLength = value != nullptr ? std::strlen(value) : 0;
        // The room asked for is the exact row length: "HM 12" takes 3 + 2 + 2 = 7 bytes. When
        // WriteRoom gives none, the two calls after this block write the same row piecewise.
        if (char* room = file.WriteRoom(static_cast<size_t>(length) + valueLength + 2)) {
            // The whole row at once: key, value and CR LF.
            std::memcpy(room, key, static_cast<size_t>(length));
            room += length;
            if (valueLength > 0) std::memcpy(room, value, valueLength);
            room[valueLength] = '\r';
            room[valueLength + 1] = '\n';
            continue;
        }
        file.WriteBytes(key, length);
        file.WriteLine(value);
    }
}

void CCIF_SubParagraph::Write(CCIF_TextFile& file) const {
    WriteRow(file, "<<");
    WriteRow(file, CCIF_SubBlockName(kind));
    // Children go out before the keys, whatever their order was on reading. Read accepts both
    // orders because it tells a child by its "<<" row.
    for (const auto& child : children)
        child->Write(file);
    WriteKeys(file);
    WriteRow(file, ">>");
}

void CCIF_Layer::Write(CCIF_TextFile& file) const {
    if (useCount <= 0) return;
    WriteBlockStart(file);
    WriteRow(file, "LAYER");
    WriteKeys(file);
}

// Not const, because missing keys are added to the style itself before it is written. The HasKey
// tests keep values that were read, and they also stop a second Write from adding the keys again.
void CCIF_Style::Write(CCIF_TextFile& file) {
    if (useCount <= 0) return;
    WriteBlockStart(file);
    WriteRow(file, "STYLE");
    WriteRow(file, CCIF_StyleKindName(kind));
    if (!HasKey("HM")) AddKeyInt("HM", moduleNumber);
    if (!HasKey("HS")) AddKeyInt("HS", serial);
    if (!HasKey("NS")) {
        CCADString name;
        // A style without a name gets one from its serial: 7 gives "Color7".
        name.Format("Color%d", serial);
        AddKey("NS", name.Text());
    }
    if (kind == kStyleText) {
        if (!HasKey("hc")) {
            CCADString height;
            height.Format("%.12g", 1.0);
            AddKey("hc", height.Text());
        }
        if (!HasKey("BC")) AddKeyInt("BC", 100);
    }
    WriteKeys(file);
    for (const auto& part : parts)
        part->Write(file);
}

void CCIF_Object::Write(CCIF_TextFile& file) const {
    // With the serial 0 no number rows are made; the object's own keys must hold HO and HM if they
    // are wanted.
    WriteNumbered(file, 0, 0);
}

void CCIF_Object::WriteNumbered(CCIF_TextFile& file, int32_t objectSerial, int32_t module) const {
    WriteBlockStart(file);
    if (kind >= kBlockPoint && kind <= kBlockObjModule) WriteRow(file, CCIF_BlockName(kind));
    // Here the numbers come from the caller, and WriteKeys below still writes all stored keys, so
    // HO and HM stored in the object as well would appear twice.
    if (objectSerial != 0) {
        char row[32] = "HO ";
        char* end = std::to_chars(row + 3, row + sizeof row, objectSerial).ptr;
        *end = '\0';
        WriteRow(file, row);
        // The buffer is reused by turning "HO " into "HM ". to_chars writes no terminator, so it
        // is set again: after "HO 1204", the module 7 would otherwise read "HM 7204".
        row[1] = 'M';
        end = std::to_chars(row + 3, row + sizeof row, module).ptr;
        *end = '\0';
        WriteRow(file, row);
    }
    WriteKeys(file);
    for (const auto& part : styleParts)
        part->Write(file);
    for (const auto& block : geometric)
        block->Write(file);
}

// The module block comes first because the reader looks up the owner when it meets a layer, style
// or object. position carries on from one module to the next, so the caller must pass the same
// variable each time.
void CCIF_Module::Write(CCIF_TextFile& file, void* progressWindow, int32_t& position) const {
    WriteBlockStart(file);
    WriteRow(file, "MODULE");
    WriteRow(file, kind == 0 ? "DISEGNO" : "BLOCK");
    WriteKeys(file);
    for (const auto& layer : layers)
        layer->Write(file);
    for (const auto& list : styles)
        for (const auto& style : list)
            style->Write(file);
    for (const auto& object : objects) {
        object->Write(file);
        if (progressWindow != nullptr) SendProgress(progressWindow, 1, position++);
    }
    if (spooledCount > 0) {
        // Spooled rows follow the objects and go out in one piece, so position advances by their
        // whole count at once. The sum is made in 64 bits and capped to what a progress value can
        // hold.
        spooledRows.WriteTo(file);
        const int64_t reached = position + spooledCount;
        position = static_cast<int32_t>(reached > 0x7FFFFFFF ? 0x7FFFFFFF : reached);
        SendProgress(progressWindow, 1, position);
    }
}

int32_t CCIF_ExportClass::Write(const char* path, int32_t onlyMarked) {
    CCIF_TextFile file;
    if (file.Open(path, 0) == 0) return 2;
    // With onlyMarked set, a module is left out only if it is neither marked nor referenced:
    // marked 0 with a reference count of 2 is still written, so that references to it hold.
    auto written = [&](const CCIF_Module& module) {
        return module.marked != 0 || module.referenceCount > 0 || onlyMarked == 0;
    };
    if (progressWindow != nullptr) {
        // The total has to use the same test and the same counts as the writing below, or the
        // progress would not end at its maximum.
        int64_t total = 0;
        for (const auto& module : modules)
            if (written(*module))
                total += static_cast<int64_t>(module->objects.size()) + module->spooledCount;
        SendProgress(progressWindow, 0, static_cast<int32_t>(total > 0x7FFFFFFF ? 0x7FFFFFFF : total));
    }
    WriteBlockStart(file);
    WriteRow(file, kProductWord);
    WriteRow(file, kStartRow);
    WriteBlockStart(file);
    WriteRow(file, "DATAFILE");
    dataFile.WriteKeys(file);
    int32_t position = 1;
    for (const auto& module : modules)
        if (written(*module)) module->Write(file, progressWindow, position);
    WriteBlockStart(file);
    WriteRow(file, kProductWord);
    WriteRow(file, kEndRow);
    SendProgress(progressWindow, 2, 0);
    // A file that did not reach the disk whole (disk full) is not a success.
    return file.Close() != 0 ? 2 : 0;
}
