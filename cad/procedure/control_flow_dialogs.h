// The edit dialogs of the control-flow blocks: assignment (177), DO loop (178), IF / ELSE IF /
// selector (179) and case (181), the preview of the assignment, and the block editors that open
// them and store the results into the blocks on OK.
#pragma once

#include <QWidget>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "cad/procedure/proc_edit_base.h"

class CCADPNode;
class CProcEditAssDlg;
using ExpressionTreePtr = std::unique_ptr<CCADBinaryNode>;

// Installs the editors of the assignment, DO, IF, ELSE IF, selector and case blocks.
void InstallControlFlowEditors();

// Paints the assignment as it is being typed: the variable, an index per dimension, "=" and the
// expression, on one line as large as the control allows.
class CAssegnazioneStc : public QWidget {
  public:
    CAssegnazioneStc(CProcEditAssDlg* dialog, QWidget* parent);
    // The text painted.
    QString Text() const;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    CProcEditAssDlg* dialog_;
};

// "Assegnazione" (177). In: the variable, the display texts of the value and the indexes, the
// comment. Out on OK: the variable, the coded texts and trees (no index text or tree past the
// variable's dimensions), the comment.
class CProcEditAssDlg : public CProcEditBaseDlg {
  public:
    explicit CProcEditAssDlg(QWidget* parent = nullptr);
    int32_t varCode = 0;
    std::string valueText;
    std::string index1Text;
    std::string index2Text;
    std::string comment;
    ExpressionTreePtr valueTree;
    ExpressionTreePtr index1Tree;
    ExpressionTreePtr index2Tree;

    // The dimensions of the chosen variable (0 when none is chosen).
    int32_t Dimensions() const { return dimensions_; }
    CAssegnazioneStc* Preview() const { return preview_; }

  protected:
    BOOL OnInitDialog() override;
    BOOL OnCommand(int id, UINT notifyCode) override;
    QLineEdit* GetExpressionEdit() const override;

  private:
    void VariableChanged();
    bool Confirm();

    int32_t dimensions_ = 0;
    int32_t varType_ = 0;
    CAssegnazioneStc* preview_ = nullptr;
};

// "Blocco DO" (178). In: the loop variable, the display texts of start, end and step, the
// comment. Out on OK: the variable, the coded texts and trees, the comment.
class CProcEditDoDlg : public CProcEditBaseDlg {
  public:
    explicit CProcEditDoDlg(QWidget* parent = nullptr);
    int32_t varCode = 0;
    std::string startText;
    std::string endText;
    std::string stepText;
    std::string comment;
    ExpressionTreePtr startTree;
    ExpressionTreePtr endTree;
    ExpressionTreePtr stepTree;

  protected:
    BOOL OnInitDialog() override;
    BOOL OnCommand(int id, UINT notifyCode) override;
    QLineEdit* GetExpressionEdit() const override;

  private:
    bool Confirm();
};

// "Blocco IF THEN / ELSE IF" or, in selector mode, "Blocco Selettore" (179). In: the display text
// of the expression, the comment. Out on OK: the coded text and tree, the comment.
class CProcEditIfThenDlg : public CProcEditBaseDlg {
  public:
    explicit CProcEditIfThenDlg(bool selector, QWidget* parent = nullptr);
    std::string exprText;
    std::string comment;
    ExpressionTreePtr exprTree;

  protected:
    BOOL OnInitDialog() override;
    BOOL OnCommand(int id, UINT notifyCode) override;
    QLineEdit* GetExpressionEdit() const override;

  private:
    bool selector_;
};

// "Blocco Case" (181). In: the values, the comment, whether the case is the default case and
// whether the default may be chosen, the selector and the case (to look at the other cases).
// Out on OK: the values (none for the default case), the comment.
class CProcEditCaseDlg : public CCADDialog {
  public:
    CProcEditCaseDlg(const CCADPNode* selector, const CCADPNode* self, QWidget* parent = nullptr);
    std::vector<int32_t> values;
    std::string comment;
    bool isDefault = false;
    bool defaultAllowed = true;

  protected:
    BOOL OnInitDialog() override;
    BOOL OnCommand(int id, UINT notifyCode) override;

  private:
    void Enable();
    int32_t TypedValue() const;
    int32_t SelectedRow() const;
    void Select(int row);
    bool InList(int32_t value, int skipRow) const;
    bool Confirm();

    const CCADPNode* selector_;
    const CCADPNode* self_;
};
