/*
 * Shows a live sample of a style in a tool window, with the drawing delegated to the table dialog
 * that owns it. A paint of the area is caught by an event filter, which makes a raster device
 * context, has the child dialog send a draw request and copies the resulting image to the screen.
 * The scale travels both ways in that request: the edit and the spin set it, and the table may
 * return another. The child dialog must be initialised at its template size before the first
 * layout, because the distances measured then place the controls at every later size.
 */
#include "cad/views/style_preview.h"

#include <QCloseEvent>
#include <QImage>
#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>
#include <algorithm>

#include "cad/engine/database/view_record.h"
#include "cad/engine/database/view_styles.h"
#include "cad/shell/shell_message.h"
#include "cad/shell/unit_exchange.h"
#include "cad/shell/unit_text.h"
#include "cad/views/spin_button.h"
#include "cad/views/value_dialogs.h"
#include "cad/views/view_scale.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/raster_dc.h"
#include "platform/ui/window_placement.h"
#include "uilib/window_placement.h"

namespace {

constexpr int32_t kPreviewMsgValorePositivo = 955;
constexpr int32_t kPreviewMsgNumeroNonValido = 244;
// Smaller client areas leave the layout as it was.
constexpr int kMinLayoutWidth = 80;
constexpr int kMinLayoutHeight = 50;

} // namespace

// ---- the frame ----------------------------------------------------------------------------------

CTSLPreviewFrame::CTSLPreviewFrame(QWidget* table, const QString& section, int32_t* origin)
    : CWnd(table, Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint), m_strSection(section),
      m_pOrigin(origin), m_pTable(table) {}

// The placement is saved first because SavePlacement does nothing once the dialog pointer is null.
// The dialog is deleted here, while the frame's members still exist, instead of being left to Qt's
// later deletion of children.
CTSLPreviewFrame::~CTSLPreviewFrame() {
    SavePlacement();
    delete m_pDialog;
    m_pDialog = nullptr;
}

bool CTSLPreviewFrame::Create(const QString& title) {
    setWindowTitle(title);
    m_pDialog = new CStylePreviewDlg(this);
    if (!m_pDialog->Create()) {
        delete m_pDialog;
        m_pDialog = nullptr;
        return false;
    }
    // The child dialog is sized by its template; the frame holds it whole the first time.
    const QSize size = m_pDialog->size();
    // Size limits on the dialog would stop Layout from stretching it with the frame, so they are
    // lifted once the template size has been read.
    m_pDialog->setMinimumSize(0, 0);
    m_pDialog->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    LVWindowPlacement placement;
    placement.showCmd = SW_SHOW;
    // The default passed to the load: a dialog of 300 by 200 gives the rectangle 100, 100, 400,
    // 300.
    placement.rcNormalPosition = {100, 100, 100 + size.width(), 100 + size.height()};
    LVLoadWindowPlacement(placement, m_strSection);
    SetWindowPlacement(this, &placement);
    ShowWindow(this, placement.showCmd);
    m_pDialog->Layout();
    return true;
}

QWidget* CTSLPreviewFrame::Table() const {
    // A dialog takes its numbered messages through its body window.
    if (auto* dialog = dynamic_cast<CDialog*>(m_pTable)) return dialog->Wnd();
    return m_pTable;
}

void CTSLPreviewFrame::SavePlacement() {
    // The flag limits saving to one time, and a frame whose dialog could not be created saves
    // nothing.
    if (m_bPlacementSaved || !m_pDialog) return;
    m_bPlacementSaved = true;
    LVSaveWindowPlacement(m_strSection, this);
}

LRESULT CTSLPreviewFrame::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_TSL_PREVIEW) {
        if (wParam == kPreviewRepaint && m_pDialog) {
            update();
            m_pDialog->RepaintArea();
        }
        // Each code of this message ends here, so a wParam other than the repaint code is
        // swallowed and does not reach the base class.
        return 0;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}

// The event is refused before the message goes out, so this method touches neither the event nor
// the frame after the table dialog has handled the closing.
void CTSLPreviewFrame::closeEvent(QCloseEvent* event) {
    // The table dialog destroys the window and clears its "Anteprima" check box.
    event->ignore();
    ::SendMessage(Table(), WM_TSL_PREVIEW, kPreviewClosing, 0);
}

void CTSLPreviewFrame::resizeEvent(QResizeEvent* event) {
    CWnd::resizeEvent(event);
    // Resize events can arrive before Create has made the dialog. Both limits must be met: at 200
    // by 40 the controls stay where they are.
    if (m_pDialog && event->size().width() >= kMinLayoutWidth && event->size().height() >= kMinLayoutHeight)
        m_pDialog->Layout();
}

// ---- the drawing area ---------------------------------------------------------------------------

// The drawing area of the preview: each paint asks the table dialog to draw.
class CTSLPreviewStc : public QObject {
  public:
    explicit CTSLPreviewStc(CStylePreviewDlg* dialog) : QObject(dialog), dialog_(dialog) {}
    // Returning true keeps the control from painting itself over the sample. That also holds when
    // no device context can be made, and the area then gets no drawing in this pass.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Paint) return false;
        auto* area = static_cast<QWidget*>(watched);
        // An area squeezed to nothing still asks for a raster of at least 1 by 1.
        const int width = std::max(1, area->width());
        const int height = std::max(1, area->height());
        HDC dc = CreateRasterDC(width, height, ScreenDotsPerInch());
        if (!dc) return true;
        dialog_->PaintArea(dc, width, height);
        QPainter painter(area);
        // The image is obtained from the device context, so it is copied to the screen before the
        // context is deleted.
        if (QImage* image = RasterDCImage(dc)) painter.drawImage(0, 0, *image);
        DeleteDC(dc);
        return true;
    }

  private:
    CStylePreviewDlg* dialog_;
};

// ---- the child dialog ---------------------------------------------------------------------------

CStylePreviewDlg::CStylePreviewDlg(CTSLPreviewFrame* frame)
    : CDialog(CadTemplate(143), frame), m_pFrame(frame) {
    // Plain widget flags embed the dialog in the frame; with window flags it would open as a
    // window of its own.
    setWindowFlags(Qt::Widget);
}

QWidget* CStylePreviewDlg::Area() const {
    return GetDlgItem(IDC_PREVIEW_AREA);
}

BOOL CStylePreviewDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    AttachSpinButtons(*this);
    if (QWidget* button = GetDlgItem(IDC_PREVIEW_ORIGIN)) button->setVisible(m_pFrame->m_pOrigin != nullptr);
    if (QWidget* area = Area()) {
        area->installEventFilter(new CTSLPreviewStc(this));
        // QRect::bottom() is the last row inside, hence the extra 1. In a dialog 200 high with the
        // area's bottom at 169 this gives 30, so a frame 300 high later gets an area of 270.
        m_nAreaBottom = height() - area->geometry().bottom() - 1;
    }
    if (QWidget* label = GetDlgItem(IDC_PREVIEW_SCALELABEL)) {
        // Measured from the label's left edge to the dialog's right edge: 300 wide with the label
        // at 180 gives 120, and a width of 400 then puts it at 280.
        m_nLabelRight = width() - label->x();
        m_nLabelBottom = height() - label->y();
    }
    if (QWidget* edit = GetDlgItem(IDC_PREVIEW_SCALE)) {
        m_nEditRight = width() - edit->x();
        m_nEditBottom = height() - edit->y();
    }
    if (QWidget* button = GetDlgItem(IDC_PREVIEW_ORIGIN)) {
        m_nButtonLeft = button->x();
        m_nButtonBottom = height() - button->y();
    }
    return TRUE;
}

// The dialog and its body window both take the frame's full size before the controls move. Only
// the area stretches; the label and edit follow the lower right corner, and the origin button
// keeps its left distance and follows the bottom.
void CStylePreviewDlg::Layout() {
    const QSize size = m_pFrame->size();
    setGeometry(0, 0, size.width(), size.height());
    if (CWnd* body = Wnd()) body->setGeometry(0, 0, size.width(), size.height());
    const int w = size.width();
    const int h = size.height();
    if (QWidget* area = Area()) area->setGeometry(0, 0, w, std::max(1, h - m_nAreaBottom));
    if (QWidget* label = GetDlgItem(IDC_PREVIEW_SCALELABEL))
        label->move(w - m_nLabelRight, h - m_nLabelBottom);
    QWidget* edit = GetDlgItem(IDC_PREVIEW_SCALE);
    if (edit) edit->move(w - m_nEditRight, h - m_nEditBottom);
    // Placed after the edit has moved, since it hangs on the edit's new position. An edit at 200
    // and 60 wide has right() 259, so the spin starts at 262, leaving a gap of two pixels.
    if (QWidget* spin = GetDlgItem(IDC_PREVIEW_SPIN); spin && edit)
        spin->move(edit->geometry().right() + 1 + 2, edit->y() - 2);
    if (QWidget* button = GetDlgItem(IDC_PREVIEW_ORIGIN)) button->move(m_nButtonLeft, h - m_nButtonBottom);
    update();
    show();
}

void CStylePreviewDlg::RepaintArea() {
    if (QWidget* area = Area()) area->update();
}

void CStylePreviewDlg::PaintArea(HDC dc, int32_t width, int32_t height) {
    uint8_t* grc = nullptr;
    CreateGRC(grc);
    // Leaving here keeps m_bFirstPaint set, so the next paint still asks the table for a fitting
    // scale.
    if (!grc) return;
    SetDeviceGRC(grc, dc, 0);
    HRGN clip = CreateRectRgn(0, 0, width, height);
    SelectClipRgn(dc, clip);
    DeleteObject(clip);
    PatBlt(dc, 0, 0, width, height, WHITENESS);
    SetViewDeviceScale(Area(), QRect(0, 0, width, height), grc, dc);
    StylePreviewRequest request{};
    request.grc = grc;
    request.rect = {0, 0, width, height};
    // The first paint sends flags 0 and lets the table pick the scale; later ones send 1 and the
    // current scale. In both cases the value left in the request becomes m_dScale, which is why it
    // is read back after the message returns.
    request.scale = m_bFirstPaint ? 1.0 : m_dScale;
    request.flags = m_bFirstPaint ? 0 : 1;
    ::SendMessage(m_pFrame->Table(), WM_TSL_PREVIEW, kPreviewDraw, reinterpret_cast<LPARAM>(&request));
    m_dScale = request.scale;
    TerminateGRC(grc);
    m_bFirstPaint = 0;
    // The edit shows the scale drawn, unless the user is typing into it.
    if (!m_bTyping) UpdateData(FALSE);
}

void CStylePreviewDlg::DoDataExchange(CDataExchange* pDX) {
    DDX_Number(pDX, IDC_PREVIEW_SCALE, m_dScale);
}

LRESULT CStylePreviewDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NOTIFY && lParam) {
        const auto* notify = reinterpret_cast<const NMUPDOWN*>(lParam);
        if (notify->code == UDN_DELTAPOS && notify->idFrom == IDC_PREVIEW_SPIN) {
            if (m_dScale > 0) {
                // The up arrow arrives as -1 and must raise the scale, so the sign is turned
                // round. A scale of zero or less is not stepped.
                int32_t direction = notify->iDelta < 0 ? 1 : -1;
                m_dScale = StepValore(m_dScale, direction);
            }
            UpdateData(FALSE);
            RepaintArea();
            return 1;
        }
    }
    return CDialog::WindowProc(message, wParam, lParam);
}

BOOL CStylePreviewDlg::OnCommand(int id, UINT notifyCode) {
    if (id == IDC_PREVIEW_SCALE && notifyCode == EN_CHANGE) {
        // A scale being typed is followed as soon as it reads as a positive number; a text that
        // does not is judged when the edit is left.
        double typed = 0;
        // Set before the repaint so that PaintArea does not rewrite the text under the user's
        // cursor. Typing 25 draws at 2 and then at 25.
        m_bTyping = 1;
        if (QWidget* edit = GetDlgItem(IDC_PREVIEW_SCALE);
            edit && ParseNumber(GetWindowText(edit), typed) && typed > 0)
            m_dScale = typed;
        RepaintArea();
        return TRUE;
    }
    if (id == IDC_PREVIEW_SCALE && notifyCode == EN_KILLFOCUS) {
        m_bTyping = 0;
        QWidget* edit = GetDlgItem(IDC_PREVIEW_SCALE);
        double typed = 0;
        // The refused text stays, selected whole, so that the scale typed next replaces it; the
        // preview keeps the last scale it took.
        if (edit && !ParseNumber(GetWindowText(edit), typed)) {
            ShowNumberRefusal(kPreviewMsgNumeroNonValido, GetWindowText(edit));
            SelectRefusedValue(edit);
        } else if (edit && !(typed > 0)) {
            ShellMessageBox(kPreviewMsgValorePositivo, platform::MessageIcon::Exclamation);
            SelectRefusedValue(edit);
        }
        RepaintArea();
        return TRUE;
    }
    if (id == IDC_PREVIEW_ORIGIN && notifyCode == BN_CLICKED) {
        OnOrigin();
        return TRUE;
    }
    // Enter and Esc do nothing in the preview.
    if (id == IDOK || id == IDCANCEL) return TRUE;
    return CDialog::OnCommand(id, notifyCode);
}

void CStylePreviewDlg::OnOrigin() {
    // The flag keeps a second dialog from opening while the modal one runs, and without an origin
    // index there is nothing to edit.
    if (m_bOriginOpen || !m_pFrame->m_pOrigin) return;
    m_bOriginOpen = 1;
    CTSTLorgDlg dialog(m_pFrame);
    dialog.m_nOrigin = *m_pFrame->m_pOrigin;
    // The dialog works on a copy, so leaving it other than by OK changes nothing in the table's
    // own index.
    if (dialog.DoModal() == IDOK) {
        *m_pFrame->m_pOrigin = dialog.m_nOrigin;
        RepaintArea();
    }
    m_bOriginOpen = 0;
}

// ---- "Origine" ----------------------------------------------------------------------------------

CTSTLorgDlg::CTSTLorgDlg(QWidget* parent) : CDialog(CadTemplate(185), parent) {}

void CTSTLorgDlg::DoDataExchange(CDataExchange* pDX) {
    DDX_Radio(pDX, IDC_ORIGIN_FIRST, m_nOrigin);
}
