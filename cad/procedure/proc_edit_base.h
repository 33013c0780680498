// Expression entry in the block dialogs: the base of the dialogs whose edit fields take
// expressions. F2 opens a menu of the module's variables and F3 a menu of the built-in functions
// by category, both inserting at the caret; F4 picks a drawing object in the procedure's drawing
// view and inserts its code as the argument of the geometric function before the caret.
// CheckExpression parses a field when the dialog is confirmed and gives the tree and the coded
// text, in which every identifier is its number between backslashes.
#pragma once

#include <QPoint>
#include <QString>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/ui/dialog_cad.h"

class QLineEdit;
class QShortcut;
class ProcedureDrawView;
struct CCADBinaryNode;
struct RecordModulo;

// Commands of the expression fields' keys and of their menus' items.
inline constexpr int kCmdMenuVariabili = 33060;    // F2
inline constexpr int kCmdMenuFunzioni = 33061;     // F3
inline constexpr int kCmdSelezionaOggetto = 33068; // F4
inline constexpr int kCmdPrimaVariabile = 34200;   // + position - 1
inline constexpr int kCmdUltimaVariabile = 34299;
inline constexpr int kCmdPrimaFunzione = 34300; // + function id
inline constexpr int kCmdUltimaFunzione = 34999;
// The variables menu lists at most this many variables.
inline constexpr int32_t kMaxVariabiliMenu = 100;
// "ATTENZIONE! La variabile indice non puo essere usata all'interno delle espressioni di ciclo."
inline constexpr int32_t kMsgVariabileIndice = 541;
// "ATTENZIONE! Il carattere %1 non è ammesso in un'espressione."
inline constexpr int32_t kMsgCarattereEspressione = 14744;
// "ATTENZIONE! Non è possibile assegnare il risultato di un'espressione reale ad una variabile
// intera." (every type refusal of the block dialogs)
inline constexpr int32_t kMsgTipoEspressione = 284;

// The coded text of source, whose parsed tree is tree: every identifier replaced by its number
// between backslashes (a variable's code, minus a function's table position minus 2), the rest
// as typed. False, with coded incomplete, when the tree names the variable forbidden.
bool EncodeExpressionText(std::string_view source, const CCADBinaryNode& tree, const RecordModulo& module,
                          int32_t forbidden, std::string& coded);

// The name of a dialog's field as its label shows it ("Incremento" for "Incremento:"), empty
// when no label comes before it.
QString FieldName(const CDialog& dialog, int id);
// Refuses the value of a dialog's field with string stringId, naming the field first
// ("Incremento: Stringa vuota").
void RefuseField(const CDialog& dialog, int id, int32_t stringId);

// Parses text against the module. Expressions are read in the ANSI code page, whose characters
// the parser and the values it gives know: a character the code page lacks is refused, naming
// the field and the character, with the character selected. A syntax error shows its message
// after the field's name, puts the caret of the dialog's edit control id at the error and gives
// none; a tree naming the forbidden variable (-1: none) shows message 541 after the field's name
// and gives none. Otherwise the tree, with its coded text in coded (UTF-8, as the blocks keep it).
std::unique_ptr<CCADBinaryNode> CheckExpression(const QString& text, int id, CDialog& dialog,
                                                RecordModulo& module, std::string& coded,
                                                int32_t forbidden = -1);

// The text of a dialog's control in UTF-8, as the blocks keep their texts, and back.
std::string ControlText(const CDialog& dialog, int id);
void SetControlText(CDialog& dialog, int id, const std::string& text);

class CProcEditBaseDlg : public CCADDialog {
  public:
    explicit CProcEditBaseDlg(int32_t templateId, QWidget* parent = nullptr);
    ~CProcEditBaseDlg() override;

    // Set by the block before the dialog opens: the module of the expressions, and the drawing
    // view of object picks (none: F4 does nothing).
    RecordModulo* module = nullptr;
    ProcedureDrawView* view = nullptr;

    // CheckExpression on the text of the dialog's field id.
    std::unique_ptr<CCADBinaryNode> CheckField(int id, std::string& coded, int32_t forbidden = -1);
    // True while an object pick runs.
    bool Picking() const { return picking_; }

  protected:
    BOOL OnInitDialog() override;
    BOOL OnCommand(int id, UINT notifyCode) override;
    // The expression field that has the keyboard focus, or none; each dialog names its fields.
    virtual QLineEdit* GetExpressionEdit() const;

    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

  private:
    void ShowVariablesMenu();
    void ShowFunctionsMenu();
    void StartPick();
    void InsertVariable(int32_t position);
    void InsertFunction(int32_t functionId);
    // Forwards one mouse event to the view while picking and ends the pick when its job ended.
    void PickMouse(const QMouseEvent& event);
    void EndPick(bool insert);

    bool picking_ = false;
    QPoint savedPos_;
    bool savedTracking_ = false;
    QLineEdit* pickTarget_ = nullptr;
};
