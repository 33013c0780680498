// CTableDlg: the common dialog of a module's six style tables (colour, line, text, dimension,
// fill, point). It lists the entries of one table with a drawn sample of each (CTSLStyleList),
// edits the selected entry in the attribute half of the dialog, adds, deletes, renames and
// reorders entries, merges and saves style files and opens the enlarged preview window. It
// always works on a private copy of the table and writes the copy back into the module, as one
// undo step, only on "OK". The same dialog also picks the view's current style of its kind, picks
// a style code for the object properties, or edits one style record in place (TableDlgMode).
//
// A table's dialog derives from it, fills m_table in its constructor, and supplies its template,
// its data exchange (ExchangeCommon plus its own fields, with m_bExchange set meanwhile) and the
// virtual operations below. The base routes the common buttons, the list, the scale edit and
// spin, and hands every other command and spin notification to the derived OnCommand / OnSpin.
#pragma once

#include <QObject>
#include <QPoint>
#include <QRect>
#include <QString>
#include <cstdint>
#include <vector>

#include "cad/engine/database/box.h"
#include "cad/engine/database/style_record.h"
#include "cad/engine/database/style_table.h"
#include "cad/shell/global_pointer.h"
#include "platform/gdi/gdi_types.h"
#include "platform/gdi/point_rect.h"
#include "platform/ui/dialog_cad.h"

class CTSLPreviewFrame;
class CTableDlg;
class CTSLStyleList;
class QListWidget;
class QPainter;
struct RecordModulo;
struct RettangoloPixel;
struct StylePreviewRequest;

// How a table dialog was opened (one value per opening).
using TableDlgMode = uint32_t;
inline constexpr TableDlgMode kTableDlgEdit = 1;      // the module's Format > Styles commands
inline constexpr TableDlgMode kTableDlgViewStyle = 2; // the view's current style of the kind
inline constexpr TableDlgMode kTableDlgRecord = 4;    // one style record of the object properties
inline constexpr TableDlgMode kTableDlgChoose = 8;    // a style code for the object properties
// Modes that load a table, modes whose panel fields are editable.
inline constexpr TableDlgMode kTableDlgLoadsTable = 0xb;
inline constexpr TableDlgMode kTableDlgEditsFields = 5;

// The buttons every table dialog has.
inline constexpr int IDC_TABLE_OK = 101;
inline constexpr int IDC_TABLE_CANCEL = 999;
inline constexpr int IDC_TABLE_USESCALE = 1751; // the untitled check box left of the scale
inline constexpr int IDC_TABLE_SCALELABEL = 1752;

// A list box's selection changed (high word of WM_COMMAND).
inline constexpr UINT LBN_SELCHANGE = 1;

// Strings of the dialogs.
inline constexpr int32_t kMsgValorePositivo = 955;  // "Attenzione! Inserire un valore maggiore di 0."
inline constexpr int32_t kMsgCompresoTra = 214;     // "ATTENZIONE! Inserire un numero compreso tra %1 e %2."
inline constexpr int32_t kMsgNomeDuplicato = 247;   // "ATTENZIONE! Nome stile duplicato."
inline constexpr int32_t kStrAttributiChiuso = 222; // "&Attributi   >>"
inline constexpr int32_t kStrAttributiAperto = 223; // "&Attributi   <<"
inline constexpr int32_t kStrAnteprima = 224;       // "Anteprima"
inline constexpr int32_t kMsgNessunTrueType = 225;  // "ATTENZIONE! Nessun carattere TrueType trovato."

// Selection frames of the list: the view's current style, any other entry.
inline constexpr COLORREF kListFrameCurrent = 0xF37D7D; // RGB(125,125,243)
inline constexpr COLORREF kListFrameOther = 0x00AC00;   // RGB(0,172,0)

// Why a style size is refused: message 955 for one not above 0, the range in the current linear
// unit for one above the largest; empty when it is taken.
QString SizeRefusal(double metres);
// Why the value of a panel field is refused: the range of the field, "ATTENZIONE! Inserire un
// numero compreso tra low e high."
QString RangeRefusal(double low, double high);

// The entry being shown, laid out as AccessStiEdit takes it.
struct StyleEntryBlock {
    DescrittoreNomeStile nameEntry;
    char16_t name[2 * kSlotNomeStile];
    BoxElementHead entry;
    StileEspanso record;
};

// What a table's dialog hands the base at construction. Controls a table lacks are 0.
struct TableDlgConstants {
    int32_t kind = 0;          // TipoStile
    int32_t viewStyleCode = 0; // the view value of the view's current style of the kind
    int32_t hidden = 0;        // leading entries the list does not show
    int32_t rows = 5;          // list items that fill the list's height
    int listId = 0;
    int nameEditId = 0;
    int scaleEditId = 0;
    int scaleSpinId = 0;
    int attributesId = 0;
    int usedLabelId = 0;
    int firstAttributeId = 0; // focused after "&Nuovo stile"
    int applyId = 0;
    int newId = 0;
    int deleteId = 0;
    int saveId = 0;
    int loadId = 0;
    int previewId = 0; // the "Anteprima" check box
    const char* previewSection = nullptr;
    const char* dialogSection = nullptr;
    const char* fileSection = nullptr;
};

// The owner-drawn list of a table dialog, attached to the template's list box: one item per
// shown entry (item data: the entry's 1-based table position), each drawn by the dialog's
// DrawListSample inside a black frame, the selected one framed in colour; in mode 1 the entries
// are reordered by dragging them before another item.
class CTSLStyleList : public QObject {
  public:
    CTSLStyleList(CTableDlg* dialog, QListWidget* list);

    QListWidget* List() const { return m_pList; }
    // The list index at a point of the list's viewport: an item, the count below the last item,
    // -1 outside.
    int32_t ItemFromPoint(QPoint point) const;
    // Paints one item (the item delegate calls it).
    void DrawItem(QPainter* painter, const QRect& rect, int32_t row, bool selected);
    // The insertion mark of a running drag (-1 none).
    int32_t InsertMark() const { return m_nInsertMark; }

    CTableDlg* m_pDlg;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QListWidget* m_pList;
    int32_t m_nDragSource = -1;
    int32_t m_nInsertMark = -1;
    bool m_bDragging = false;
    QPoint m_pressPoint;
};

class CTableDlg : public CCADDialog {
  public:
    CTableDlg(int32_t templateId, const TableDlgConstants& table, QWidget* parent = nullptr);
    ~CTableDlg() override;

    // ---- set by the opener before DoModal ----
    QWidget* m_pFrame = nullptr; // the owner frame: gets the undo record of a mode-1 "OK"
    RecordModulo* m_pModule = nullptr;
    TableDlgMode m_nMode = kTableDlgEdit;
    int32_t m_nStyleCode = 0;    // mode 8: in and out
    StyleEntryBlock m_current{}; // mode 4: the record in and out

    // ---- state shown by the dialog ----
    int32_t m_nCurrent = -1;      // 0-based list index of the selected entry, -1 for none
    double m_dScale = 1.0;        // the table's scale (value 5), "Scala,   1 :"
    int32_t m_bUseScale = 0;      // list samples at the table's scale
    int32_t m_bPreview = 0;       // "Anteprima"
    QString m_strName;            // "Nome:"
    int32_t m_nNewCode = 0;       // the last entry "Nuovo" made in this dialog
    int32_t m_bModified = 0;      // the working table changed
    int32_t m_bExpanded = 0;      // the attribute half is shown
    int32_t* m_pOrigin = nullptr; // the text table's preview origin (offers "Origine...")
    int32_t m_nSwatchMode = 0;    // colour table only
    int32_t m_bClosing = 0;       // "Annulla" pressed: kill-focus checks do nothing
    int32_t m_bExchange = 0;      // a data exchange runs: previews and spins do nothing
    TableDlgConstants m_table;

    // The working copy of the module's table (a table is loaded in modes 1, 2, 8).
    StiliModulo* WorkingTable() const;
    bool TableLoaded() const { return (m_nMode & kTableDlgLoadsTable) != 0; }
    bool FieldsEditable() const { return (m_nMode & kTableDlgEditsFields) != 0; }
    bool FileButtonsEnabled() const { return (m_nMode & 9) == 1; }
    // The current entry's expanded style record.
    uint8_t* StyleRecord() { return m_current.record.byte; }
    // The list (valid after OnInitDialog) and the preview window (nullptr while closed).
    CTSLStyleList* StyleList() const { return m_pList; }
    CTSLPreviewFrame* PreviewWindow() const { return m_pPreview; }
    // The view's current style of this kind (0 without a module).
    int32_t ViewStyleCode() const;
    // Number of entries of the working table (0 without one).
    int32_t EntryCount() const;
    // The entry code at a 1-based position of the working table (0 when out of range).
    int32_t CodeAtPosition(int32_t position) const;

    // ---- virtual operations of a table ----
    // Draws the sample of the entry at a 1-based table position into a list item's rectangle.
    virtual void DrawListSample(uint8_t* grc, HDC dc, const RECT& rect, int32_t itemData);
    // Draws the current style record into the preview window's request (nothing by default). The
    // base calls it outside a data exchange only, with the panel just collected into the record.
    virtual void DrawPreview(StylePreviewRequest* request);
    // Writes the panel's members into the current style record (and in mode 1 the name text into
    // the entry's name); returns the current entry block.
    virtual StyleEntryBlock* CollectFields();
    // Reads the entry at the current index into the current entry block; a table sets its panel
    // members from the record after calling the base.
    virtual void LoadCurrentStyle();
    // Enables the panel's controls by mode and record.
    virtual void UpdateControls() {}
    // The table's own controls of the data exchange (the common ones are the base's).
    virtual void ExchangeFields(CDataExchange* pDX) { (void)pDX; }
    // Checks the panel's values before they become a stored style (apply, new, "OK" in mode 4);
    // FALSE after showing why, with the focus on the field at fault.
    virtual BOOL ValidateFields() { return TRUE; }

    // Enter: repaints the preview window when it is open.
    void StoreData() override;
    void StoreToData() { StoreData(); }

    // ---- what the handlers do (public for the style list and the preview window) ----
    void OnApply();
    // Writes the panel's name and attributes into the current entry ("Applica stile"); false
    // when they were refused (the dialog said why).
    bool ApplyPanel();
    // Whether the panel shows a name or attributes other than the current entry holds.
    bool PanelChanged();
    void OnNew();
    void OnDelete();
    // Style files: load merges a chosen file into the working table, save writes it out.
    void LoadSaveFile(bool load);
    void OnLoadFile();
    void OnSaveFile();
    void OnAttributes();
    void OnPreviewCheck();
    void OnUseScale();
    void OnSelChangeList();
    void OnKillFocusScale();
    void OnOKButton();
    void OnCancelButton();
    void OnFieldChanged();
    // Moves the entry at list index source before the item at target (drag and drop).
    void MoveEntry(int32_t source, int32_t target);
    void OpenPreview();
    void ClosePreview();
    // Repaints the list's samples.
    void RefreshListSamples();

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    // Closing by any path closes the preview and remembers the dialog's place.
    void done(int result) override;

  protected:
    BOOL OnInitDialog() override;
    BOOL OnCommand(int id, UINT notifyCode) override;
    // Esc and the close box cancel as "Annulla" does.
    void OnCancel() override { OnCancelButton(); }
    // A spin notification of a table's own spin (the scale spin is the base's): delta < 0 is the
    // up arrow. TRUE when handled. Nothing happens during a data exchange or when the exchange in
    // fails; else StepField moves the value, and the panel is exchanged out and previewed again.
    virtual BOOL OnSpin(int id, int32_t delta);
    // Moves the panel value of one of the table's spins a step (delta < 0: up); false for a spin
    // that is not the table's.
    virtual bool StepField(int id, int32_t delta) {
        (void)id, (void)delta;
        return false;
    }
    // The exchange flag is set while it runs: the common controls (list index, scale, use-scale,
    // "Anteprima", name), then ExchangeFields.
    void DoDataExchange(CDataExchange* pDX) final;
    // The mode-1 part of CollectFields: the name text into the entry's name.
    void CollectName();
    // With a table loaded: the name text and the "used" label from the current entry.
    void ShowNameAndUsed();
    // The controls every table enables alike: the scale by the use-scale flag, delete by its
    // rule, name and apply in mode 1, new, load and save in mode 1 only.
    void UpdateCommonControls();
    // The delete button's rule: mode 1, two entries or more, not hidden, unused, and not the
    // view's current style.
    bool DeleteAllowed() const;
    // Fills the list with the working table's entries and sets the caption's count.
    void RefreshList();
    // Reads an entry of the working table by code into block; false when absent.
    bool ReadEntry(int32_t code, StyleEntryBlock& block) const;
    // Shows a string-table message box.
    static void ShowMessage(int32_t id);
    // Leaving the edit id of value: unless the dialog is closing, the exchange in; a value that
    // refused turns down shows message, gets back what it held before (stored, when that was
    // turned down as well), is exchanged out and its edit focused again. The preview follows.
    template <typename Refused>
    void CheckLeftValue(int id, double& value, double stored, int32_t message, Refused refused) {
        if (m_bClosing) return;
        const double previous = value;
        if (UpdateData(TRUE) && refused(value)) {
            ShowMessage(message);
            value = refused(previous) ? stored : previous;
            UpdateData(FALSE);
            FocusControl(id);
        }
        StoreToData();
    }
    // The same for a value that has to stay above 0 (message 955).
    void CheckLeftPositive(int id, double& value, double stored) {
        CheckLeftValue(id, value, stored, kMsgValorePositivo, [](double v) { return !(v > 0); });
    }
    // The same for a style size in metres (IsStyleSizeAccepted), told as SizeRefusal tells it.
    void CheckLeftSize(int id, double& value, double stored);

    // Fills the combo box id with the outline font families of the screen, sorted. Without any,
    // shows message 225 and ends the dialog as soon as it runs; false then.
    bool FillFaceCombo(int id);
    // Selects face in the combo box id (as written), "Arial" when the combo lacks it.
    void ShowFace(int id, const QString& face);
    // The face chosen in the combo box id into face; without a choice face stays as it was.
    void TakeFace(int id, QString& face) const;
    // The preview window's rectangle and the drawing flags of the preview: the request's fixed
    // scale and the large preview's guide lines.
    static RettangoloPixel PreviewRect(const StylePreviewRequest& request);
    static int32_t PreviewFlags(const StylePreviewRequest& request);
    // One spin step of a value on the 1-2-...-10 scale in units of factor (metres per shown unit):
    // delta < 0 (the up arrow) raises it.
    static double StepInUnits(double value, int32_t delta, double factor);
    // Metres per unit of the current linear unit.
    static double LinearFactor();
    // Puts the keyboard on control id, its value selected whole (a value refused, a name to type).
    void FocusControl(int id);
    // Enables or disables a control of the template (id 0: none).
    void EnableControl(int id, bool enable);
    // Widens the page strip stripId where the controls made inside it from another template
    // (pageControls) reach past its right edge, keeping their left margin on the right. Each
    // template is measured in its own font, so a page may come out wider than its strip. The
    // dialog widens by as much, and the controls that end at the strip's right edge (its page
    // arrows, "Applica stile") move along. Called from LoadData, before the dialog's widths are set.
    void FitStripToPages(int stripId, const std::vector<QWidget*>& pageControls);
    // The same downwards: a strip whose tabs take more rows grows to hold its pages' controls,
    // the controls below it and the dialog moving down with it.
    void FitStripHeightToPages(int stripId, const std::vector<QWidget*>& pageControls);

  private:
    // After the working table changed under the list: the list, the current entry, the controls
    // and the panel anew, the focus on focusId (0: where it is), the preview; the table is marked
    // modified.
    void ShowTableChange(int focusId = 0);
    void SetAttributesText();
    void SetWidth(int width);
    void OnScaleSpin(int32_t delta);
    void ReleaseWorkingTable();

    CFORGlobalPointer m_workingBlock;
    CTSLStyleList* m_pList = nullptr;
    CTSLPreviewFrame* m_pPreview = nullptr;
    int m_nExpandedWidth = 0;
    int m_nCollapsedWidth = 0;
    QString m_strUsedFormat;
    QString m_strCaptionFormat;
    bool m_bTableCreated = false;
};
