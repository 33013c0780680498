#include "cad/procedure/watch_window.h"

#include <QAbstractTableModel>
#include <QCloseEvent>
#include <QFont>
#include <QFontMetrics>
#include <QHeaderView>
#include <QResizeEvent>
#include <QStyle>
#include <QTreeView>
#include <algorithm>
#include <vector>

#include "cad/engine/database/module_record.h"
#include "cad/engine/procedure/expression/var_value.h"
#include "cad/engine/procedure/tree/execution.h"
#include "cad/procedure/var_dialog_support.h"
#include "platform/core/codepage.h"
#include "platform/ui/resource_strings.h"
#include "platform/ui/window_title_width.h"
#include "uilib/window_placement.h"

namespace {

const QString kSection = QStringLiteral("WatchVar");
// The list's size before any placement was kept, widened to the caption's width.
constexpr QSize kDialogSize(200, 150);
constexpr QPoint kDefaultCorner(100, 100);
// Smaller client sizes are not laid out: the list keeps its last layout.
constexpr int kMinLayoutWidth = 80;
constexpr int kMinLayoutHeight = 50;

} // namespace

// Rows hold only the variables' codes; each text is read from the module when the view asks for
// it, so a repaint shows the values of that moment.
class WatchVariableModel : public QAbstractTableModel {
  public:
    explicit WatchVariableModel(RecordModulo& module, QObject* parent)
        : QAbstractTableModel(parent), m_module(module) {}

    void Fill() {
        beginResetModel();
        m_codes.clear();
        for (int32_t k = 1; k <= m_module.variabili.count; ++k) {
            CCADVarValue variable;
            if (variable.Load(m_module, -k)) m_codes.push_back(variable.entry.codice);
        }
        endResetModel();
    }
    void ValuesChanged() {
        if (!m_codes.empty()) emit dataChanged(index(0, 0), index(rowCount() - 1, 1), {Qt::DisplayRole});
    }

    int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : static_cast<int>(m_codes.size());
    }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : 2; }

    QVariant data(const QModelIndex& index, int role) const override {
        if (role != Qt::DisplayRole || !index.isValid() || index.row() >= rowCount()) return {};
        return Text(index.row(), index.column());
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
        return platform::LoadResourceString(section == 0 ? kStrWatchNome : kStrWatchValore);
    }

    // A variable deleted from the module since the window opened shows empty texts.
    QString Text(int row, int column) const {
        const int32_t code = m_codes[static_cast<size_t>(row)];
        CCADVarValue variable;
        if (!HasVariable(m_module, code) || !variable.Load(m_module, code)) return {};
        if (column == 0) return VariableNameText(variable);
        return QString::fromStdU16String(variable.FormatValueText(true, false));
    }

  private:
    RecordModulo& m_module;
    std::vector<int32_t> m_codes;
};

CWatchVariableDlg::CWatchVariableDlg(RecordModulo& module, QWidget* parent) : CWnd(parent) {
    m_pModel = new WatchVariableModel(module, this);
    m_pList = new QTreeView(this);
    ::SetDlgCtrlID(m_pList, kIdWatchList);
    m_pList->setRootIsDecorated(false);
    m_pList->setItemsExpandable(false);
    m_pList->setUniformRowHeights(true);
    m_pList->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_pList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_pList->header()->setStretchLastSection(false);
    m_pList->header()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_pList->setModel(m_pModel);
    resize(kDialogSize);
}

CWatchVariableDlg::~CWatchVariableDlg() = default;

void CWatchVariableDlg::OnInitDialog() {
    m_pModel->Fill();
    m_pList->setGeometry(rect());
    const int half = width() / 2;
    m_pList->setColumnWidth(0, half);
    m_pList->setColumnWidth(1, half);
}

void CWatchVariableDlg::Layout(QSize client) {
    setGeometry(0, 0, client.width(), client.height());
    const int column = client.width() / 2 - 2;
    m_pList->setColumnWidth(0, column);
    m_pList->setColumnWidth(1, column);
    m_pList->setGeometry(rect());
    update();
    show();
}

void CWatchVariableDlg::Refresh() {
    m_pModel->ValuesChanged();
    m_pList->viewport()->update();
}

int32_t CWatchVariableDlg::ItemCount() const {
    return m_pModel->rowCount();
}

QString CWatchVariableDlg::ItemText(int32_t row, int32_t column) const {
    return m_pModel->data(m_pModel->index(row, column), Qt::DisplayRole).toString();
}

CWatchVariableFrame::CWatchVariableFrame(RecordModulo& module, QWidget* owner)
    : CWnd(owner, Qt::Tool), m_module(module), m_pOwner(owner) {
    setWindowTitle(platform::LoadResourceString(kStrVariabiliProcesso));
}

CWatchVariableFrame::~CWatchVariableFrame() {
    if (m_pDialog) LVSaveWindowPlacement(kSection, this);
}

void CWatchVariableFrame::Create() {
    if (m_pDialog) return;
    m_pDialog = new CWatchVariableDlg(m_module, this);
    // Opened for the first time, the window is wide enough for its caption.
    if (const int caption = WindowTitleWidth(windowTitle()); m_pDialog->width() < caption)
        m_pDialog->resize(caption, m_pDialog->height());
    m_pDialog->OnInitDialog();

    // The client area takes the dialog's size; the window system adds the borders and caption.
    LVWindowPlacement placement;
    placement.showCmd = SW_HIDE;
    placement.rcNormalPosition = {kDefaultCorner.x(), kDefaultCorner.y(),
                                  kDefaultCorner.x() + m_pDialog->width(),
                                  kDefaultCorner.y() + m_pDialog->height()};
    LVLoadWindowPlacement(placement, kSection);
    SetWindowPlacement(this, &placement);

    m_pDialog->Layout(size());
    if (!isVisible()) show();
}

void CWatchVariableFrame::Refresh() {
    if (m_pDialog) m_pDialog->Refresh();
}

void CWatchVariableFrame::resizeEvent(QResizeEvent* event) {
    const QSize client = event->size();
    if (client.width() < kMinLayoutWidth || client.height() < kMinLayoutHeight) return;
    CWnd::resizeEvent(event);
    if (m_pDialog) m_pDialog->Layout(client);
}

void CWatchVariableFrame::closeEvent(QCloseEvent* event) {
    // The owner decides: it deletes the window when it takes the request. The request is posted
    // so that the window is never deleted inside its own close handling.
    // Without an owner nobody would take the request, so the window just hides.
    if (!m_pOwner) return CWnd::closeEvent(event);
    event->ignore();
    ::PostMessage(m_pOwner, kMsgDebugger, kDebugNotificaChiudi, 0);
}
