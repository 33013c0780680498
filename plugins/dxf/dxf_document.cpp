// The DXF document: its lists, the reader and the writer of ASCII DXF files.
#include "plugins/dxf/dxf_document.h"

#include <cstdio>
#include <cstring>

#include "plugins/dxf/ansi_case.h"
#include "plugins/dxf/exchange_model.h"
#include "plugins/dxf/run_state.h"
#include "plugins/dxf/text_file.h"

namespace {

template <typename T> T* Append(GrowableArray<T*>& list) {
    auto* item = new T();
    try {
        PointerArrayAdd(list, item);
    } catch (...) {
        delete item;
        throw;
    }
    return item;
}

bool IsPair(int32_t code, const char* value) {
    const CurrentGroupPair& pair = runState.currentPair;
    return pair.code == code && pair.value == value;
}

void SendPosition(void* progress, const CCIF_TextFile& reader) {
    SendProgress(progress, 1, static_cast<int32_t>(reader.Position()));
}

// Header variables: a code-9 pair (and the section's first pair) starts a variable, every other
// pair up to the first code-0 pair belongs to the variable before it.
int32_t ReadHeader(CDXF_HEADER_SECTION& header, CCIF_TextFile& reader) {
    const CurrentGroupPair& pair = runState.currentPair;
    if (ReadGroupPair(reader) == 0) return 0;
    CDXF_HEADER_Variable* variable = nullptr;
    while (pair.code != 0) {
        if (pair.code == 9 || variable == nullptr)
            variable = header.AddVariable(pair.value.Text());
        else
            AddCurrentPair(variable->codes);
        if (ReadGroupPair(reader) == 0) return 0;
    }
    return 1;
}

int32_t ReadClasses(GrowableArray<CDXF_CLASS*>& classes, CCIF_TextFile& reader) {
    const CurrentGroupPair& pair = runState.currentPair;
    if (ReadGroupPair(reader) == 0) return 0;
    while (!IsPair(0, "ENDSEC")) {
        CDXF_CLASS* item = Append(classes);
        for (;;) {
            if (ReadGroupPair(reader) == 0) return 0;
            if (pair.code == 0) break;
            AddCurrentPair(item->codes);
        }
    }
    return 1;
}

int32_t SkipTo(CCIF_TextFile& reader, const char* value) {
    while (!IsPair(0, value)) {
        if (ReadGroupPair(reader) == 0) return 0;
    }
    return 1;
}

// An entry is written back as a record of its own under its handle. An entry that names the
// handle of a dictionary the root lists would so give that handle a second record, which the
// next reading takes for the listed dictionary's body (an entry named "DICTIONARY"), so such an
// entry is passed over like the other objects the document does not keep. The check runs once
// the whole file is read: a later OBJECTS section adds to the one root list that is written, so
// a dictionary it lists clashes with the entries of bodies read before it as well.
void DropEntriesNamingDictionaries(const DictionaryList& dictionaries) {
    for (CDXF_DICTIONARY* dictionary : dictionaries) {
        int32_t kept = 0;
        for (CDXF_OBJECTS* entry : dictionary->entries) {
            bool clash = false;
            for (const CDXF_DICTIONARY* listed : dictionaries)
                clash = clash || listed->handle == entry->handle;
            if (clash)
                delete entry;
            else
                dictionary->entries[kept++] = entry;
        }
        GrowPointerArray(dictionary->entries, kept);
    }
}

} // namespace

CDXFFile::CDXFFile() {
    runState.handleCounter = 0;
}

CDXFFile::~CDXFFile() {
    for (CDXF_CLASS* item : classes)
        delete item;
    GrowPointerArray(classes, 0);
    DeleteTables(tables);
    DeleteBlocks(blocks);
    DeleteEntities(entities);
    DeleteDictionaries(dictionaries);
}

int32_t CDXFFile::Read(const CCADString& path, void** progress) {
    CCIF_TextFile reader;
    if (reader.Open(path.Text(), 1, CCIF_TextFile::kRowsEndAtLineFeed) == 0) return kDxfCannotOpen;
    void* window = nullptr;
    if (runState.messageWindow != nullptr && reader.FileSize() > kProgressThreshold)
        window = runState.messageWindow;
    if (progress != nullptr && *progress == nullptr) *progress = window;
    SendProgress(window, 0, static_cast<int32_t>(reader.FileSize()));

    const CurrentGroupPair& pair = runState.currentPair;
    int32_t result = kDxfSyntaxError;
    runState.inputEnded = false;
    bool more = ReadGroupPair(reader) != 0;
    while (more) {
        if (IsPair(0, "SECTION")) {
            if (ReadGroupPair(reader) == 0 || pair.code != 2) break;
            int32_t done = 0;
            if (pair.value == "HEADER") {
                done = ReadHeader(header, reader);
            } else if (pair.value == "CLASSES") {
                done = ReadClasses(classes, reader);
            } else if (pair.value == "TABLES") {
                done = ReadTables(reader, window);
            } else if (pair.value == "BLOCKS") {
                done = ReadGroupPair(reader);
                while (done != 0 && !IsPair(0, "ENDSEC")) {
                    done = Append(blocks)->Read(reader, packEntities);
                    SendPosition(window, reader);
                }
            } else if (pair.value == "ENTITIES") {
                if (ReadGroupPair(reader) == 0)
                    done = 0;
                else if (packEntities)
                    done = packedEntities.Read(reader, "ENDSEC", window);
                else
                    done = ReadEntities(entities, reader, "ENDSEC", window);
            } else if (pair.value == "OBJECTS") {
                done = ReadObjects(reader);
            } else {
                done = SkipTo(reader, "ENDSEC");
            }
            if (done == 0) break;
        }
        if (IsPair(0, "EOF")) {
            result = kDxfOk;
            break;
        }
        more = ReadGroupPair(reader) != 0;
    }
    // A reader above the rows that found the input malformed fails the file.
    if (reader.Malformed()) result = kDxfSyntaxError;
    if (result == kDxfSyntaxError) {
        // The row where reading stopped: a code row that is no number is the one after the
        // pairs read; a file that ends before its EOF pair stops at its last row.
        if (reader.Malformed())
            NoteRefusal(runState.rowCounter + 1, kRefusalParagraph);
        else if (runState.inputEnded)
            NoteRefusal(runState.rowCounter, kRefusalLastParagraph);
        else
            NoteRefusal(runState.rowCounter, kRefusalParagraph);
    }
    DropEntriesNamingDictionaries(dictionaries);
    reader.Close();
    SendProgress(window, 2, 0);
    return result;
}

int32_t CDXFFile::ReadTables(CCIF_TextFile& reader, void* progress) {
    const CurrentGroupPair& pair = runState.currentPair;
    for (;;) {
        if (IsPair(0, "ENDSEC")) return 1;
        if (ReadGroupPair(reader) == 0) return 0;
        if (IsPair(0, "ENDSEC")) return 1;
        if (ReadGroupPair(reader) == 0 || pair.code != 2) return 0;
        int32_t kind = DxfTableKindOf(pair.value.Text());
        if (kind >= 0) {
            auto* table = new CDXF_TABLE(kind);
            try {
                PointerArrayAdd(tables, table);
            } catch (...) {
                delete table;
                throw;
            }
            if (table->Read(reader) == 0) return 0;
        } else if (SkipTo(reader, "ENDTAB") == 0) {
            return 0;
        }
        SendPosition(progress, reader);
    }
}

int32_t CDXFFile::ReadObjects(CCIF_TextFile& reader) {
    const CurrentGroupPair& pair = runState.currentPair;
    if (ReadGroupPair(reader) == 0 || !IsPair(0, "DICTIONARY")) return 0;
    CCADString entryName;
    for (;;) {
        if (ReadGroupPair(reader) == 0) return 0;
        if (pair.code == 0) break;
        if (pair.code == 5) {
            rootDictionaryHandle = ParseHandle(pair.value.Text());
        } else if (pair.code == 3) {
            entryName.Assign(pair.value);
        } else if (pair.code == 350) {
            CDXF_DICTIONARY* dictionary = Append(dictionaries);
            dictionary->name = entryName;
            dictionary->handle = ParseHandle(pair.value.Text());
        }
    }
    while (!IsPair(0, "ENDSEC")) {
        CCADString type = pair.value;
        if (ReadGroupPair(reader) == 0 || pair.code != 5) return 0;
        int32_t handle = ParseHandle(pair.value.Text());
        if (type == "DICTIONARY") {
            for (CDXF_DICTIONARY* dictionary : dictionaries) {
                // Each dictionary takes one body, even when the root names a handle twice.
                if (dictionary->handle != handle || dictionary->groups.count != 0) continue;
                // The handle pair stays with the dictionary, so that it is written back whole.
                AddCurrentPair(dictionary->groups);
                CCADString name = dictionary->name;
                dictionary->Read(reader, name.Text());
                break;
            }
        }
        while (pair.code != 0) {
            if (ReadGroupPair(reader) == 0) return 0;
        }
    }
    return 1;
}

int32_t CDXFFile::Write(const CCADString& path, void* progress) {
    CCIF_TextFile writer;
    if (writer.Open(path.Text(), 0) == 0) return kDxfCannotCreate;
    SendProgress(progress, 0,
                 dictionaries.count + entities.count + blocks.count + tables.count + classes.count);
    int32_t step = 1;

    header.Write(writer);
    if (classes.count > 0) {
        WritePair(writer, 0, "SECTION");
        WritePair(writer, 2, "CLASSES");
        for (const CDXF_CLASS* item : classes) {
            WritePair(writer, 0, "CLASS");
            WriteGroupCodes(item->codes, writer);
            SendProgress(progress, 1, step++);
        }
        WritePair(writer, 0, "ENDSEC");
    }
    if (tables.count > 0) {
        WritePair(writer, 0, "SECTION");
        WritePair(writer, 2, "TABLES");
        static constexpr int32_t kOrder[] = {kTableVport, kTableLinetype, kTableLayer,
                                             kTableStyle, kTableView,     kTableUcs,
                                             kTableAppId, kTableDimStyle, kTableBlockRecord};
        for (int32_t kind : kOrder) {
            for (CDXF_TABLE* table : tables) {
                if (table->kind != kind) continue;
                table->Write(writer);
                SendProgress(progress, 1, step++);
                break;
            }
        }
        WritePair(writer, 0, "ENDSEC");
    }
    if (blocks.count > 0) {
        WritePair(writer, 0, "SECTION");
        WritePair(writer, 2, "BLOCKS");
        for (const CDXF_BLOCK* block : blocks) {
            block->Write(writer);
            SendProgress(progress, 1, step++);
        }
        WritePair(writer, 0, "ENDSEC");
    }
    bool anyFilled = false;
    for (const CDXF_ENTITY* entity : entities)
        anyFilled = anyFilled || entity->IsFilled();
    if (anyFilled) {
        WritePair(writer, 0, "SECTION");
        WritePair(writer, 2, "ENTITIES");
        WriteEntities(entities, writer, progress, &step);
        WritePair(writer, 0, "ENDSEC");
    } else {
        // Records no conversion filled are still counted in the warning.
        WriteEntities(entities, writer, progress, &step);
    }
    if (dictionaries.count > 0) {
        WritePair(writer, 0, "SECTION");
        WritePair(writer, 2, "OBJECTS");
        char text[16];
        WritePair(writer, 0, "DICTIONARY");
        std::snprintf(text, sizeof text, "%X", static_cast<unsigned>(rootDictionaryHandle));
        WritePair(writer, 5, text);
        WritePair(writer, 330, "0");
        WritePair(writer, 100, "AcDbDictionary");
        for (const CDXF_DICTIONARY* dictionary : dictionaries) {
            WritePair(writer, 3, dictionary->name.Text());
            std::snprintf(text, sizeof text, "%X", static_cast<unsigned>(dictionary->handle));
            WritePair(writer, 350, text);
        }
        for (const CDXF_DICTIONARY* dictionary : dictionaries)
            dictionary->Write(writer);
        SendProgress(progress, 1, step++);
        WritePair(writer, 0, "ENDSEC");
    }
    WritePair(writer, 0, "EOF");
    int32_t failed = writer.Close();
    SendProgress(progress, 2, 0);
    return failed != 0 ? kDxfCannotCreate : kDxfOk;
}

int32_t CDXFFile::AddBlock(const char* name, const char* layer, int32_t key1, int32_t key2, int32_t flags,
                           double baseX, double baseY) {
    for (int32_t i = 0; i < blocks.count; ++i) {
        if (blocks[i]->key1 == key1 && blocks[i]->key2 == key2) return i;
    }
    auto* block = new CDXF_BLOCK(name, layer, key1, key2, flags, baseX, baseY, &blocks);
    int32_t index = 0;
    try {
        index = PointerArrayAdd(blocks, block);
    } catch (...) {
        delete block;
        throw;
    }
    CDXF_TABLE* records = tables[FindOrAddTable(tables, kTableBlockRecord)];
    const CCADString& blockName = block->name;
    if (FindEntryByRecord(records->entries, blockName.Text(), blockName.Length()) < 0)
        records->AddEntry()->MakeBlockRecord(blockName.Text());
    return index;
}

CDXF_TableEntry* CDXFFile::AddLayer(CCIF_Layer& layer) {
    CDXF_TABLE* table = tables[FindOrAddTable(tables, kTableLayer)];
    CCADString name;
    name.Format("%d", layer.GetInt("HL"));
    for (CDXF_TableEntry* entry : table->entries) {
        if (entry->name.Length() != name.Length() ||
            AnsiCompareNoCase(entry->name.Text(), name.Text(), name.Length()) != 0)
            continue;
        DeleteGroupCodes(entry->codes);
        entry->MakeLayer(layer);
        return entry;
    }
    CDXF_TableEntry* entry = table->AddEntry();
    entry->MakeLayer(layer);
    return entry;
}
