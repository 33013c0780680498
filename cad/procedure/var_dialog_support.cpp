// Shared pieces of the variable dialogs.
#include "cad/procedure/var_dialog_support.h"

#include <QAbstractButton>
#include <QClipboard>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenuBar>
#include <QScreen>
#include <QShortcut>
#include <algorithm>
#include <cstring>
#include <string>

#include "cad/engine/database/box.h"
#include "cad/engine/database/document_record.h"
#include "cad/engine/database/engine_primitives.h"
#include "cad/engine/database/engine_values.h"
#include "cad/engine/database/module_record.h"
#include "cad/engine/database/module_store.h"
#include "cad/engine/database/variable_values.h"
#include "cad/engine/database/variables.h"
#include "cad/engine/procedure/expression/var_value.h"
#include "cad/procedure/grid_clipboard.h"
#include "cad/shell/cad_resources.h"
#include "cad/shell/engine_text.h"
#include "cad/shell/shell_message.h"
#include "cad/shell/unit_records.h"
#include "platform/core/codepage.h"
#include "platform/ui/ansi_text.h"
#include "platform/ui/dialog.h"
#include "platform/ui/menu.h"
#include "uilib/grid_edit.h"
#include "uilib/grid_protocol.h"
#include "uilib/grid_wnd.h"
#include "uilib/profile_cache.h"

namespace {

// The position in this table is the dialogs' choice number, so both conversions below and
// VariableTypeName depend on its order: text sits at 2 and takes its name from string 935 + 2 =
// 937. Reordering the table would give types the wrong names.
constexpr uint8_t kTypeOfChoice[] = {kVariabileIntera, kVariabileReale, kVariabileTesto, kVariabileLogica};
constexpr int32_t kStringNumeroNonValido = 244;
constexpr int32_t kStringFirstTypeName = 935; // "Intero", "Reale", "Carattere", "Logico"
constexpr int kEnterDown = 1422;
constexpr int kEnterRight = 1423;
constexpr int kPlaceholder = 1444;
constexpr int32_t kStringFirstHeader = 387; // "Nome", "Valore", "Unità", "Tipo"
// AddCopyPasteKeys sends these two ids as commands and TrackCopyPasteMenu picks the menu items by
// them, so a dialog that uses either has to handle the same numbers.
constexpr UINT kCmdCopy = 57634;
constexpr UINT kCmdPaste = 57637;

// Positions count from 1. The pointer leads into the module's own table, and a write through it
// changes the stored entry even though the module is passed as const.
VoceVariabile* EntryAt(const RecordModulo& module, int32_t pos) {
    return reinterpret_cast<VoceVariabile*>(BoxElementAt(module.variabili, pos));
}

// Turns a key into a 1-based position, or 0 when there is none. With 5 variables, key -3 gives 3
// and key -6 gives 0, while a positive key is searched for as a code. Key 0 names nothing.
int32_t PositionOf(const RecordModulo& module, int32_t key) {
    // INT32_MIN has no positive counterpart, so it is ruled out before the sign is turned.
    if (key < 0) return key >= -module.variabili.count && key != INT32_MIN ? -key : 0;
    if (key > 0) return BoxElementFind(module.variabili, key);
    return 0;
}

// Clears the link of the stored entry of that code when it leads nowhere, so that the engine's
// edit finds no counter to move; returns the link cleared (0, 0 when none was).
std::pair<int32_t, int32_t> DetachBrokenLink(RecordDocumento& document, RecordModulo& module, int32_t code) {
    const int32_t pos = code > 0 ? BoxElementFind(module.variabili, code) : 0;
    if (pos == 0) return {0, 0};
    // This is a reference into the table, so the zeros written below land in the module itself.
    // The link has to be copied out before that.
    VoceVariabile& stored = *EntryAt(module, pos);
    if (!IsBrokenLink(document, stored)) return {0, 0};
    const std::pair<int32_t, int32_t> link{stored.moduloGlobale, stored.codiceGlobale};
    stored.moduloGlobale = 0;
    stored.codiceGlobale = 0;
    return link;
}

} // namespace

// The clamp also takes a choice outside the table: -1 gives the integer type and 7 the logical
// one.
uint8_t VariableTypeOfChoice(int32_t choice) {
    return kTypeOfChoice[std::clamp(choice, 0, 3)];
}

// The reverse of VariableTypeOfChoice. A type code that is not in the table counts as choice 0,
// integer.
int32_t ChoiceOfVariableType(uint8_t type) {
    for (int32_t i = 0; i < 4; ++i)
        if (kTypeOfChoice[i] == type) return i;
    return 0;
}

bool InUse(const VoceVariabile& entry) {
    return entry.contatore > 0;
}

// A variable is spread over two boxes, entries and names, at the same position. It counts as
// present when the position exists in both, so an entry without a name element is treated as
// missing.
bool HasVariable(const RecordModulo& module, int32_t key) {
    const int32_t pos = PositionOf(module, key);
    return pos >= 1 && pos <= module.variabili.count && pos <= module.nomiVariabili.count;
}

// Resolves the key, fetches entry, value and name from the module, lets the record take the
// entry's shape and then copies the stored bytes into the record's buffer. Later changes to the
// record reach the module through StoreVariable.
bool LoadStoredVariable(const RecordModulo& module, int32_t key, CCADVarValue& variable) {
    if (!HasVariable(module, key)) return false;
    VoceVariabile entry{};
    const uint8_t* stored = nullptr;
    ElementoNomeVariabile nameElement{};
    const char16_t* name = nullptr;
    GetVariabile(module, entry, stored, nameElement, name, -PositionOf(module, key));
    // The name's length is kept in bytes, two for each UTF-16 unit: 10 bytes are 5 units. A
    // negative length counts as an empty name.
    const auto units = static_cast<size_t>(std::max(0, nameElement.lunghezza / 2));
    // This has to come before the copy, since it gives the record the entry and value buffer that
    // the next steps measure and fill.
    variable.SetOwnValue(entry, std::u16string_view(name ? name : u"", name ? units : 0));
    // The stored length may differ from the shape's (only in a damaged file): copy what both hold.
    const int32_t bytes = std::min(entry.lunghezza, variable.entry.lunghezza);
    if (stored && bytes > 0) std::memcpy(variable.value, stored, static_cast<size_t>(bytes));
    // From here on the length is that of the record's shape, even when fewer bytes were stored and
    // copied.
    variable.entry.lunghezza = variable.GetValueSize();
    return true;
}

// document.moduli holds one box for each module type, and IndiceTipoModulo counts from 1, hence
// the - 1. The module found still belongs to the document, so callers must not free it.
RecordModulo* FindVariablesModule(RecordDocumento& document, int32_t code) {
    if (code <= 0) return nullptr;
    const Box& table = document.moduli[IndiceTipoModulo(kModuloVariabili) - 1];
    const int32_t pos = BoxElementFind(table, code);
    return pos > 0 ? reinterpret_cast<ElementModulo*>(BoxElementAt(table, pos))->modulo : nullptr;
}

bool LinkResolves(RecordDocumento& document, int32_t moduleCode, int32_t variableCode) {
    const RecordModulo* globals = FindVariablesModule(document, moduleCode);
    return globals && variableCode > 0 && BoxElementFind(globals->variabili, variableCode) > 0;
}

// An entry with module code 0 has no link and so is not broken. A positive module code with
// variable code 0 is broken, because LinkResolves demands both.
bool IsBrokenLink(RecordDocumento& document, const VoceVariabile& entry) {
    return entry.moduloGlobale > 0 && !LinkResolves(document, entry.moduloGlobale, entry.codiceGlobale);
}

// The engine's edit must not see a link that leads nowhere. The stored entry loses such a link
// first, then the new entry is written with zeros in place of its own broken link, and the codes
// are put back directly afterwards. A broken link 7/3 is thus 0/0 during the edit and 7/3 again
// after it.
void StoreVariable(RecordDocumento& document, RecordModulo& module, CCADVarValue& variable) {
    // A copy is edited, so the caller's record keeps its link and length as they were.
    VoceVariabile entry = variable.entry;
    entry.lunghezza = variable.GetValueSize();
    // The link returned is not needed here: the incoming entry carries the link that is to be
    // stored, which may differ from the old one when a variable is linked anew.
    DetachBrokenLink(document, module, entry.codice);
    const bool broken = IsBrokenLink(document, entry);
    const std::pair<int32_t, int32_t> link{entry.moduloGlobale, entry.codiceGlobale};
    if (broken) entry.moduloGlobale = entry.codiceGlobale = 0;
    ElementoNomeVariabile nameElement{0, variable.nameBytes};
    AccessEditVar(document, module, entry, variable.value, nameElement, variable.name, kAccessoSostituisci);
    if (broken) {
        // Kept as it was: the variable stays marked as linked, and the link shows as broken.
        if (const int32_t pos = BoxElementFind(module.variabili, entry.codice); pos > 0) {
            // The position is looked up by code after the edit, not carried over from before it.
            // Writing the fields directly moves no counter.
            EntryAt(module, pos)->moduloGlobale = link.first;
            EntryAt(module, pos)->codiceGlobale = link.second;
        }
    }
}

// A code the module does not have is ignored. The deletion needs nothing but the code, so value
// and name are passed as null. A broken link is detached first for the same reason as in
// StoreVariable.
void DeleteVariable(RecordDocumento& document, RecordModulo& module, int32_t code) {
    if (BoxElementFind(module.variabili, code) == 0) return;
    DetachBrokenLink(document, module, code);
    VoceVariabile entry{};
    entry.codice = code;
    ElementoNomeVariabile nameElement{};
    AccessEditVar(document, module, entry, nullptr, nameElement, nullptr, kAccessoElimina);
}

// The copy is created as a variables module whatever kind the source is, since only its variable
// tables are wanted. The block is at least as large as RecordModulo, and CreateModulo must prepare
// it before the tables are copied in.
VariablesBackup::VariablesBackup(const RecordModulo& module) {
    int32_t size = 0;
    GetSizeStructure(size, 2);
    Allocate(m_pCopy, std::max<int32_t>(size, static_cast<int32_t>(sizeof(RecordModulo))));
    CreateModulo(*m_pCopy, kModuloVariabili);
    CopyVariabiliModulo(*m_pCopy, module);
}

VariablesBackup::~VariablesBackup() {
    if (!m_pCopy) return;
    // The module's contents are released before the block that holds its record.
    TerminateModulo(*m_pCopy);
    Deallocate(m_pCopy);
}

// Both counter loops must run before the tables are copied, because the copying overwrites the
// entries that tell which globals the module links to now. The backup itself is left unchanged.
void VariablesBackup::RestoreInto(RecordDocumento& document, RecordModulo& module) const {
    // The counters move as SostituisciVariabiliModulo moves them, skipping the broken links.
    if (module.tipo != kModuloVariabili) {
        // The first loop takes back the uses of the present links and the second adds those of the
        // backup. An unchanged link ends where it began, while a link made since the backup, which
        // raised its global from 2 to 3, leaves it at 2.
        for (int32_t k = 1; k <= module.variabili.count; ++k) {
            const VoceVariabile& entry = *EntryAt(module, k);
            if (entry.moduloGlobale > 0 && !IsBrokenLink(document, entry))
                UpdateCounterGlobalVar(document, entry, kContatoreDiminuisci);
        }
        for (int32_t k = 1; k <= m_pCopy->variabili.count; ++k) {
            const VoceVariabile& entry = *EntryAt(*m_pCopy, k);
            if (entry.moduloGlobale > 0 && !IsBrokenLink(document, entry))
                UpdateCounterGlobalVar(document, entry, kContatoreAumenta);
        }
    }
    CopyVariabiliModulo(module, *m_pCopy);
    // The current values are rebuilt from the restored tables, so this has to follow the copying.
    RicostruisciValoriCorrenti(module);
}

QString VariableNameText(const CCADVarValue& variable) {
    // The clamp keeps a damaged length inside the name buffer. It also keeps out negative sizes,
    // which fromUtf16 would take as a request to read up to a terminator.
    const int units = std::clamp(variable.nameBytes / 2, 0, kMaxCaratteriNomeVariabile);
    return QString::fromUtf16(variable.name, units);
}

QString VariableValueText(const CCADVarValue& variable) {
    return QString::fromStdU16String(variable.FormatValueText(false, false));
}

// Only reals that are lengths or angles have a unit text. It is taken from the application's units
// at each call, so a grid that asks again shows a changed unit.
QString VariableUnitText(const CCADVarValue& variable) {
    if (variable.entry.tipo != kVariabileReale) return {};
    if (variable.UnitKind() == kUnitaLunghezza) return UnitName(ApplicationUnits().m_unitLinear);
    if (variable.UnitKind() == kUnitaAngolo) return UnitName(ApplicationUnits().m_unitAngle);
    return {};
}

int32_t VariableValueLimit(const CCADVarValue& variable, int32_t bound) {
    if (variable.entry.tipo != kVariabileTesto) return 0;
    // A limit of 0 means no limit to the editor, so a text variable with no room left gets 1
    // instead.
    return std::max(1, TextValueRoom(variable, bound));
}

// The map is keyed by variable code. Only text variables are looked up, and the -1 for no bound
// field is what VariableValueLimit and StoreTypedValue take as no extra limit.
int32_t BoundTextRoom(const std::unordered_map<int32_t, int32_t>& bound, const CCADVarValue& variable) {
    if (variable.entry.tipo != kVariabileTesto) return -1;
    const auto at = bound.find(variable.entry.codice);
    return at == bound.end() ? -1 : at->second;
}

QString VariableTypeName(const CCADVarValue& variable) {
    return ShellString(kStringFirstTypeName + ChoiceOfVariableType(variable.entry.tipo));
}

// The first conversion does the storing. Everything after it serves a refused text: it sets what
// the cell selects and, if a message is wanted, finds out which one fits.
bool StoreTypedValue(LVCellInfo& cell, CCADVarValue& variable, int32_t i1, int32_t i2, bool showMessage,
                     int32_t bound) {
    if (SetValueFromText(cell, variable, i1, i2, bound)) return true;
    // A refused number or logical value is selected whole in its cell, whatever the reason, so
    // that the value typed next replaces it ("1,5" with only ",5" selected, then "1.5", would
    // read "11.5" and be taken).
    if (variable.entry.tipo != kVariabileTesto) cell.limit = -1;
    if (!showMessage) return false;
    // A text value is refused only for a length its element does not hold.
    if (TextValueRoom(variable, bound) >= 0) {
        CheckTextFits(cell.text.size(), TextValueRoom(variable, bound));
        return false;
    }
    // The same text stored into a copy without a rule tells a value that breaks the rule from a
    // text that is no value.
    CCADVarValue free;
    VoceVariabile entry = variable.entry;
    // Clearing the rule makes the copy take any value of the right type. With a rule x > 0, "-3"
    // is refused above but accepted here, so ValidateInt can word the broken rule. "abc" is
    // refused here too and gets the general message.
    std::memset(entry.controllo, 0, sizeof entry.controllo);
    free.SetOwnValue(entry, std::u16string_view(variable.name, static_cast<size_t>(variable.nameBytes / 2)));
    // The second conversion works on a copy of the cell, so the limit set for the caller stays as
    // it is.
    LVCellInfo probe = cell;
    const uint8_t* element = SetValueFromText(probe, free, i1, i2) ? free.ElementAt(i1, i2) : nullptr;
    std::string message;
    if (element && variable.entry.tipo == kVariabileIntera) {
        int32_t v;
        // The element is reached as plain bytes, so it is copied into a variable of its type
        // instead of being read through a cast pointer.
        std::memcpy(&v, element, 4);
        variable.ValidateInt(v, message);
    } else if (element && variable.entry.tipo == kVariabileReale) {
        double v;
        std::memcpy(&v, element, 8);
        variable.ValidateReal(v, message);
    }
    // No rule message means that the text did not convert or that the type has no check above, as
    // with a logical value.
    if (message.empty())
        ShellMessageBox(kStringNumeroNonValido, platform::MessageIcon::Exclamation);
    else
        ShellMessageBox(platform::AnsiToQString(message), platform::MessageIcon::Exclamation);
    return false;
}

int32_t RowStripWidth(const QFont& font, int32_t rows) {
    return QFontMetrics(font).horizontalAdvance(QStringLiteral("0%10").arg(rows));
}

int32_t ColumnHeaderHeight(const QFont& font) {
    return QFontMetrics(font).height() + 2;
}

// Sets the buttons alone. The grid's own Enter style has to be set separately, as OnNewVariable
// does. The buttons appear while a cell editor is open.
void InitEnterButtons(CDialog& dialog, int32_t direction) {
    if (auto* down = qobject_cast<QAbstractButton*>(dialog.GetDlgItem(kEnterDown)))
        down->setChecked(direction == 0);
    if (auto* right = qobject_cast<QAbstractButton*>(dialog.GetDlgItem(kEnterRight)))
        right->setChecked(direction == 1);
    ShowEnterButtons(dialog, false);
}

void ShowEnterButtons(CDialog& dialog, bool shown) {
    for (int id : {kEnterDown, kEnterRight})
        if (QWidget* button = dialog.GetDlgItem(id)) button->setVisible(shown);
}

void ApplyEnterDirection(CDialog& dialog, CLVGridWnd& grid, int32_t& direction) {
    auto* right = qobject_cast<QAbstractButton*>(dialog.GetDlgItem(kEnterRight));
    // The right button alone decides, and without it the direction is 0, down.
    direction = right && right->isChecked() ? 1 : 0;
    grid.SetEnterAlongRows(direction == 1);
    grid.FocusGrid();
}

QMenu* LoadVariableGridMenu(QMenuBar& bar) {
    LoadMenu(&bar, kVariableGridMenu, kVariableGridMenuCount);
    return CMenu(&bar).GetSubMenu(0).Popup();
}

void TrackCopyPasteMenu(const LVCellInfo& cell, CWnd* owner, bool canPaste) {
    // The bar owns the pop-up, so it is declared before the menu and outlives it.
    QMenuBar bar;
    CMenu menu(LoadVariableGridMenu(bar));
    // Items are removed by position from the last to the first, since a removal shifts the
    // positions after it.
    for (int i = menu.GetMenuItemCount() - 1; i >= 0; --i) {
        const UINT id = menu.GetMenuItemID(i);
        if (id != kCmdCopy && id != kCmdPaste) menu.RemoveMenu(i);
    }
    menu.EnableMenuItem(kCmdPaste, canPaste);
    menu.TrackPopupMenu(QPoint(cell.point.x, cell.point.y), owner);
}

bool ClipboardHoldsText() {
    const QClipboard* clipboard = QGuiApplication::clipboard();
    return clipboard && !clipboard->text().isEmpty();
}

CLVGridWnd* CreateVariableGrid(CDialog& dialog, int controlId, bool rowHeaders, QRect& area) {
    QWidget* placeholder = dialog.GetDlgItem(kPlaceholder);
    area = placeholder ? placeholder->geometry() : QRect(8, 8, 200, 150);
    // The hidden placeholder still serves as the measure of the grid's place: a dialog that can be
    // resized changes it and gives its new geometry to the grid.
    if (placeholder) placeholder->hide();
    auto* grid = new CLVGridWnd(dialog.Wnd(), LVGridFlavour::Cad);
    grid->CreateGrid(0, area, dialog.Wnd(), controlId);
    grid->SetRowHeaderStyle(rowHeaders);
    grid->SetColumnHeaderStyle(TRUE);
    grid->SetExtraHeaderStyle(FALSE);
    grid->SetHeaderClickSelect(TRUE);
    grid->SetRowHeaderSelect(TRUE);
    grid->SetColumnHeaderSelect(TRUE);
    grid->SetEnterAlongRows(FALSE);
    // Names and values end in the document: a cell typed past what it keeps says so.
    WatchTextFieldLimit(grid->m_editor);
    PassEscapeToDialog(*grid, dialog);
    return grid;
}

void AddCopyPasteKeys(CDialog& dialog) {
    for (const auto& [keys, id] : {std::pair{"Ctrl+C", kCmdCopy}, std::pair{"Ctrl+V", kCmdPaste}}) {
        auto* shortcut = new QShortcut(QKeySequence(QString::fromLatin1(keys)), &dialog);
        shortcut->setContext(Qt::WindowShortcut);
        // A structured binding cannot be captured by a lambda before C++20, so the id is copied
        // into an ordinary variable.
        const UINT command = id;
        QObject::connect(shortcut, &QShortcut::activated, &dialog, [&dialog, command] {
            // The 1 in the high word marks the command as coming from an accelerator, and the id
            // arrives as if chosen from the menu.
            dialog.Wnd()->SendMessage(WM_COMMAND, MAKEWPARAM(command, 1), 0);
        });
    }
}

void OpenResizable(CDialog& dialog, const QString& section) {
    const QSize start = dialog.size();
    dialog.setMinimumSize(start);
    dialog.setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    // A stored size is raised to the starting size in each direction: 300 x 500 kept for a dialog
    // of 400 x 400 opens as 400 x 500. The centring below needs this final size.
    dialog.resize(StoredWindowSize(section, start).expandedTo(start));
    if (QWidget* owner = dialog.parentWidget())
        dialog.move(owner->geometry().center() - dialog.rect().center());
    else if (QScreen* screen = dialog.screen())
        dialog.move(screen->availableGeometry().center() - dialog.rect().center());
}

// Callers pass their own column count, 3 without the type column or 4 with it, and a column beyond
// it gets the last title. For other codes the cell is left untouched.
bool AnswerHeaderText(int32_t code, LVCellInfo& cell, int32_t columns) {
    if (code == kLVRowHeaderText)
        cell.text = QString::number(cell.row + 1);
    else if (code == kLVColumnHeaderText)
        cell.text = ShellString(kStringFirstHeader + std::clamp(cell.column, 0, columns - 1));
    else
        return false;
    cell.alignment = kLVAlignCentre;
    return true;
}

int32_t PercentColumnWidth(CLVGridWnd* grid, int32_t column) {
    static constexpr int32_t kPercent[3] = {48, 38, 13};
    // The three shares are for name, value and unit. A dialog's grid pointer is still null until
    // CreateVariableGrid has returned, and a width asked for before then is answered with 10.
    return grid ? grid->ColumnWidthFromPercent(kPercent[std::clamp(column, 0, 2)]) : 10;
}

QSize StoredWindowSize(const QString& section, const QSize& defaults) {
    return {LVGetProfileInt(section, QStringLiteral("Width"), defaults.width()),
            LVGetProfileInt(section, QStringLiteral("Height"), defaults.height())};
}

void StoreWindowSize(const QString& section, const QSize& size) {
    LVWriteProfileInt(section, QStringLiteral("Width"), size.width());
    LVWriteProfileInt(section, QStringLiteral("Height"), size.height());
}
