// The state one DXF import shares between its driver, style and entity conversions: the exchange
// model being filled, the layers by name (compared without case), the block modules by name and
// the small readers that take numbers out of group codes without trusting them.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "plugins/dxf/cad_string.h"
#include "plugins/dxf/dxf_entity.h"
#include "plugins/dxf/dxf_records.h"

class CCIF_ExportClass;
class CCIF_Module;
class CCIF_Paragraph;
class CCIF_Style;
class CDXFFile;
class CDXF_ENTITY;
class PackedEntityList;

// Host limits on names and texts, in the UTF-16 units the host holds them in: it reads the
// exchange file's values into its own fields, an escape ("\U+XXXX", text_escapes.h) as the one
// unit it stands for, and takes a module name shorter than 128 units, a layer name shorter than
// 64, a style name shorter than 32, a font name of up to 64, the text of an RTEXT shorter than 256
// and a line of a TTEXT of up to 16383 units. The file between the plug-in and the host holds
// rows of any length.
inline constexpr int32_t kModuleNameLimit = 127;
inline constexpr int32_t kLayerNameLimit = 63;
inline constexpr int32_t kStyleNameLimit = 31;
inline constexpr int32_t kFontNameLimit = 64;
inline constexpr int32_t kTextRowLimit = 255;    // the text of an RTEXT
inline constexpr int32_t kTextLineLimit = 16383; // one line of a TTEXT
// The most module instances one INSERT grid may make.
inline constexpr int64_t kInsertCopyLimit = 100000;

// A real of a group value: 0 for text that is no number, and for infinities and NaN.
double GroupReal(const char* text);
// An integer of a group value, clamped to the int32 range; 0 for text that is no number.
int32_t GroupInt(const char* text);
// A Unicode character in the host's code page (Windows-1252): the empty set and diameter signs as
// the diameter sign, "?" for a character the page lacks.
char UnicodeToHost(uint32_t code);
// The number the count hexadecimal digits of text at from give (either case); false when text
// ends before them or one of them is no hexadecimal digit.
bool HexDigits(const std::string& text, size_t from, size_t count, uint32_t& value);
// The first group with this code, or null.
const CDXF_GroupCode* FirstGroup(const GroupCodeList& groups, int32_t code);
double FirstReal(const GroupCodeList& groups, int32_t code, double absent);
int32_t FirstInt(const GroupCodeList& groups, int32_t code, int32_t absent);
// True for an entity of the paper space (group 67 = 1 before any embedded object).
bool InPaperSpace(const GroupCodeList& groups);
// The name upper-cased (ANSI rules on bytes), the key of the name maps.
std::string NameKey(const char* name);
// The name as the host compares names: its units (text_escapes.h) without the blanks it trims at
// either end, each folded as the host folds the case of letters. Two names the host takes for
// one give the same key.
std::u16string HostNameKey(const char* name);
// The name without the blanks at either end, which the host drops as it reads a name.
std::string HostName(const std::string& name);
// A value safe for one exchange row: its row breaks as blanks, the "<" of a "<>" and the first
// "!" of a "!!!" as their escapes, so that the row starts no block and no comment and the host
// reads the characters back, and cut to limit UTF-16 units as the host holds them (never inside
// the escape of a character, text_escapes.h).
CCADString SafeRow(const char* text, int32_t limit);
// A name of at most limit units made of base (a safe row) cut at a whole character and the
// suffix, the suffix kept whole: the n-th candidate of a name made unique.
CCADString FittedName(const char* base, const std::string& suffix, int32_t limit);
// True when a style answers an entity's request for a style of that name: every style answers no
// name; a style made from a table entry answers its entry's name (without case); any other style
// a name its NS begins with (without case).
bool StyleFitsName(const CCIF_Style& style, const CCADString& name);
// A real as a value of an exchange key: the shortest text that reads back as the same double.
CCADString ExchangeReal(double value);
// The same text written into text (kExchangeRealSize bytes) with its NUL; returns its end.
inline constexpr size_t kExchangeRealSize = 40;
char* ExchangeRealText(double value, char* text);

struct ImportLayer {
    int32_t number = 0; // HL
    int32_t index = 0;  // in the layer list of every module
    int32_t colour = 7; // |ACI| of the layer
    // The layer "0": its entities in a block stand, as drawn, on the layer of the INSERT.
    bool zero = false;
    int32_t hidden = 0;
    int32_t lineweight = -3; // group 370 of the layer, negative when absent
    CCADString lineType{"CONTINUOUS"};
};

class DxfImportSession {
  public:
    DxfImportSession(CDXFFile& document, CCIF_ExportClass& model, int32_t skipEmptyTexts);
    DxfImportSession(const DxfImportSession&) = delete;
    DxfImportSession& operator=(const DxfImportSession&) = delete;
    ~DxfImportSession();

    // Makes the layers of the LAYER table in every module.
    void ImportLayers(const CDXF_TABLE& table);
    // Names of layers and blocks pass through TextOf before they are compared.
    // The layer of an entity: its group 8 compared without case; "0" without the group; a layer
    // the table lacks is made (in every module) on first use.
    ImportLayer* LayerFor(const GroupCodeList& groups);
    // The layer an attribute of an INSERT on another layer stands on so that it shows and hides
    // with its INSERT: the INSERT's layer, with the colour, line type and weight the attribute
    // takes from its own layer. The same pair always gives the same layer.
    ImportLayer* LayerShownOn(ImportLayer* own, ImportLayer* insert);
    // The module made for the DXF block of that name (compared without case), or null.
    CCIF_Module* BlockModule(const char* name) const;
    void AddBlockModule(const char* name, CCIF_Module* module);
    // Notes the block modules that will hold nothing drawn, directly or through the blocks they
    // place (a block of attribute definitions only, say): an INSERT of one places nothing, so
    // that its insertion point adds nothing to the drawing's extents.
    // False, with the refusal noted, when blocks place each other in a circle.
    bool FindEmptyBlocks(const BlockList& blocks);
    bool PlacesNothing(const CCIF_Module* module) const { return emptyBlocks_.count(module) != 0; }

    // Converts the entities of one list and of its packed twin into module in the two passes
    // (hatches last); origin is subtracted from every position (a block's base point). The packed
    // entities are taken once: their memory is handed on as they are converted.
    void ConvertEntities(const GrowableArray<CDXF_ENTITY*>& list, PackedEntityList& packed,
                         CCIF_Module& module, double originX, double originY);

    // A text of the file in the host's code page: files of AC1021 and later hold UTF-8, older
    // files the code page their $DWGCODEPAGE names; either becomes Windows-1252. Older files of
    // Windows-1252 or of an unknown code page pass unchanged. TextOf is for the texts the drawing
    // shows and NameOf for names (layers, blocks, styles, line types, patterns): a character the
    // code page lacks is kept as its escape (text_escapes.h), as the host keeps it in the texts
    // and names the user types. TextOf counts each text that still lost one (a byte the file's code
    // page or UTF-8 does not read, a control character), NameOf each such name once; KeyOf is for
    // the look-ups of names already converted, and counts nothing.
    std::string TextOf(const std::string& text) const;
    // The parts of one text (the columns of a paragraph text), counted as one text.
    std::vector<std::string> TextOf(const std::vector<std::string>& parts) const;
    std::string NameOf(const std::string& text) const;
    std::string KeyOf(const std::string& text) const;
    // How many texts, and how many different names, lost characters.
    int32_t LostCharacterTexts() const { return lostTexts_; }
    int32_t LostCharacterNames() const { return static_cast<int32_t>(lostNames_.size()); }
    // The name of the file (converted) without the blanks the host trims, fitted to limit units
    // as SafeRow fits it; a name that had to be cut is noted once per kind (a letter: 'L' layer,
    // 'B' block, '0' + the kind of a style).
    CCADString FittedFileName(char kind, const std::string& name, int32_t limit) const;
    int32_t ShortenedNames() const { return static_cast<int32_t>(shortNames_.size()); }

    // Colour BYBLOCK: an entity of a block takes the colour of the INSERTs that place the block.
    // Those are known only once every list is converted, so the entity refers at once to a
    // colour style of its module that ResolveByBlockColours colours at the end: with the colour
    // every INSERT of the block agrees on, else with fallbackAci (the entity's layer colour).
    // With from kFromInsertLayer the style takes the colour of the layers the INSERTs stand on
    // instead: the colour of an entity of layer "0" in colour BYLAYER.
    static constexpr int32_t kFromInsertColour = 0;
    static constexpr int32_t kFromInsertLayer = 1;
    int32_t ByBlockColourRef(CCIF_Module& block, int32_t fallbackAci, int32_t from = kFromInsertColour);
    // An INSERT places the block module `placed` in colour aci (1..255), or, with aci 0, in the
    // colour BYBLOCK of the block module `within` that holds the INSERT.
    void NoteInsertColour(const CCIF_Module* placed, int32_t aci, const CCIF_Module* within);
    // An INSERT places `placed` on a layer of colour aci (1..255), or, with aci 0, on the layer
    // "0" of the block module `within`, which stands where `within` is placed.
    void NoteInsertLayerColour(const CCIF_Module* placed, int32_t aci, const CCIF_Module* within);
    void ResolveByBlockColours();
    // A colour an INSERT gives the block it places.
    struct InsertColour {
        int32_t aci = 0; // 1..255, or 0 for that of `within`, where it is placed
        const CCIF_Module* within = nullptr;
    };
    // The longest chain of INSERTs from an INSERT of the block down (1: the block places no
    // block that draws), as FindEmptyBlocks found it; 0 for a block that draws nothing.
    int32_t NestingOf(const CCIF_Module* block) const {
        auto found = nesting_.find(block);
        return found != nesting_.end() ? found->second : 0;
    }

    CDXFFile& document;
    CCIF_ExportClass& model;
    int32_t skipEmptyTexts = 0;
    int32_t progressPosition = 1; // one step per table and per entity in each pass

  private:
    ImportLayer* MakeLayer(const char* name, int32_t colour, int32_t flags, int32_t plotted,
                           const char* lineType, int32_t lineweight);
    std::unordered_map<std::string, ImportLayer> layers_;
    std::map<std::pair<const ImportLayer*, const ImportLayer*>, ImportLayer> shownOn_;
    // The layer each group-8 text of the file gave, so that a text met again needs no decoding.
    struct TextHash {
        using is_transparent = void;
        size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
    };
    std::unordered_map<std::string, ImportLayer*, TextHash, std::equal_to<>> layersByText_;
    // UTF-8 as Windows-1252, the characters it lacks as their escapes, "?" for broken sequences
    // and control characters; lost is set when one became "?".
    static std::string Utf8ToHost(const std::string& text, bool& lost);
    // The text in the host's code page; lost is set when a character became "?".
    std::string Converted(const std::string& text, bool& lost) const;
    mutable int32_t lostTexts_ = 0;
    mutable std::unordered_set<std::string> lostNames_;
    std::unordered_set<std::u16string> layerNames_;      // the layer names given (HostNameKey)
    mutable std::unordered_set<std::string> shortNames_; // the names cut, kind letter first

    bool utf8Texts_ = false;
    void* codePage_ = nullptr; // the iconv converter from the file's code page to UTF-8, or null
    int32_t layerCount_ = 0;
    std::string firstLayerKey_; // the layer numbered 0, which takes the layers past the 255th
    std::unordered_map<std::string, CCIF_Module*> blockModules_;
    std::unordered_set<const CCIF_Module*> emptyBlocks_;

    // The colour one block's INSERTs give it: 1..255, or 0 when they disagree or there is none.
    int32_t InsertColourOf(const CCIF_Module* block, int32_t depth, int32_t from) const;
    // The distinct colours the INSERTs of each block module gave it, by source (kFromInsert...).
    std::unordered_map<const CCIF_Module*, std::vector<InsertColour>> insertColours_[2];
    mutable std::unordered_map<const CCIF_Module*, int32_t> resolvedColours_[2];
    // NestingOf each block module that draws.
    std::unordered_map<const CCIF_Module*, int32_t> nesting_;
    struct ByBlockStyle {
        CCIF_Module* module = nullptr;
        int32_t fallbackAci = 7;
        int32_t from = kFromInsertColour;
        CCIF_Style* style = nullptr;
    };
    std::vector<ByBlockStyle> byBlockStyles_;
};

// Style conversions of the tables and the header; every style is given to every module.
// ImportTableStyles gives 1 when every entry was converted; an entry that cannot be converted is
// skipped and the rest of the table still imported.
// Style names pass through the session's NameOf, as the names entities give are looked up.
int32_t ImportTableStyles(const DxfImportSession& session, const CDXF_TABLE& table, int32_t kind);
int32_t ToLineStyle(const CDXF_TableEntry& entry, CCIF_Paragraph& style);
int32_t ToTextStyle(const DxfImportSession& session, const CDXF_TableEntry& entry, CCIF_Paragraph& style,
                    int32_t& mode);
void ImportPointStyle(CCIF_ExportClass& model, const CDXF_HEADER_SECTION& header, double referenceSize);
// The first LINE and TEXT style of every module (the entity conversions derive their styles from
// them) for a file whose tables give none: CONTINUOUS, and STANDARD once a text needs it.
void ImportFirstLineStyle(CCIF_ExportClass& model);
void ImportFirstTextStyle(CCIF_ExportClass& model);
