/*
 * Moves numbers between edit fields and variables, in the direction m_bSaveAndValidate chooses:
 * false fills the field, true reads it. Reading uses the parsers and refusal texts of the masks,
 * and the variable is assigned only after the text has passed.
 */
#include "analysis/app/number_exchange.h"

#include <QLineEdit>
#include <string>

#include "analysis/app/mask_column_unit.h"
#include "analysis/services/engine_callbacks.h"
#include "platform/core/codepage.h"

namespace pxr::app {
namespace {

std::string TextOf(QWidget* control) {
    return platform::Utf16ToAnsi(GetWindowText(control).toStdU16String());
}

// The callers assign the value right after this call, so they depend on Fail never returning.
[[noreturn]] void Refuse(CDataExchange* pDX, const std::string& message) {
    DOCMessageBox(0, message.c_str(), "PXR", kMbOk | kMbIconExclamation);
    pDX->Fail();
}

} // namespace

void DDX_Real(CDataExchange* pDX, int id, double& value) {
    QWidget* control = pDX->PrepareEditCtrl(id);
    if (!control) return;
    if (!pDX->m_bSaveAndValidate) {
        SetWindowText(control, QString::number(value, 'g', 15));
        return;
    }
    // A read-only field is not read back: its 15 digits could change the last bits of the value.
    if (auto* edit = qobject_cast<QLineEdit*>(control); edit && edit->isReadOnly()) return;
    double read = 0;
    int32_t position = 0;
    const std::string text = TextOf(control);
    if (!pxr::shell::ParseMaskReal(text, read, position))
        Refuse(pDX, pxr::shell::RealRefusalText(false, 0, text));
    value = read;
}

void DDX_Whole(CDataExchange* pDX, int id, int32_t& value, int32_t minimum, int32_t maximum) {
    QWidget* control = pDX->PrepareEditCtrl(id);
    if (!control) return;
    if (!pDX->m_bSaveAndValidate) {
        SetWindowText(control, QString::number(value));
        return;
    }
    int32_t read = 0;
    int32_t position = 0;
    // The range is tested only once parsing has succeeded; both failures give the same message.
    if (!pxr::shell::ParseMaskInteger(TextOf(control), read, position) || read < minimum || read > maximum)
        Refuse(pDX, pxr::shell::IntegerRefusalText(minimum, maximum));
    value = read;
}

} // namespace pxr::app
