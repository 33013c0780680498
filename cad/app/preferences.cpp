/*
 * Runs the preferences sheet and carries its values between the application, the pages and the
 * stored profile. OnPreferences copies the application's members into three pages, shows them and
 * copies them back only after OK, so a cancelled sheet changes nothing in the application. Each
 * page keeps its own members in step with its controls through UpdateData; the monitor and saving
 * pages also check their input when they lose the focus of the sheet. LoadPreferences and
 * SavePreferences move most of the values to and from one profile section, while the default
 * folder is written as soon as the sheet is accepted.
 */
#include "cad/app/preferences.h"

#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <array>

#include "cad/app/cad_app.h"
#include "cad/app/main_frame.h"
#include "cad/shell/color_dialog.h"
#include "cad/shell/dialog_lists.h"
#include "cad/shell/dialog_templates.h"
#include "cad/shell/file_dialog.h"
#include "cad/shell/folder_browser.h"
#include "cad/shell/program_paths.h"
#include "cad/shell/unit_exchange.h"
#include "cad/views/cad_messages.h"
#include "platform/ui/resource_strings.h"
#include "uilib/profile_cache.h"

namespace {

const QString kPrefSection = QStringLiteral("PrefSection");
constexpr int32_t kStrImageModes = 451;
constexpr int32_t kStrPreferences = 454;
constexpr int32_t kStrFolderTitle = 3248;
constexpr int32_t kStrBadFolder = 3249;
constexpr int32_t kStrNumeroNonValido = 244;
constexpr int32_t kStrCompresoTra = 214; // "ATTENZIONE! Inserire un numero compreso tra %1 e %2."

// The custom colours the colour dialog offers until the user keeps others.
constexpr uint32_t Rgb(uint32_t r, uint32_t g, uint32_t b) {
    // Red lies in the lowest byte, the order ColorOfRef and the profile value share: Rgb(1, 89,
    // 126) is 0x7E5901.
    return r | (g << 8) | (b << 16);
}
constexpr std::array<uint32_t, 16> kDefaultCustomColours = {
    Rgb(130, 0, 0),    Rgb(128, 0, 70),    Rgb(84, 0, 84),     Rgb(0, 0, 94),
    Rgb(1, 89, 126),   Rgb(0, 84, 84),     Rgb(0, 104, 0),     Rgb(128, 64, 0),
    Rgb(128, 128, 20), Rgb(138, 181, 164), Rgb(224, 224, 179), Rgb(228, 175, 175),
    Rgb(76, 64, 219),  Rgb(170, 189, 234), Rgb(163, 218, 163), Rgb(0, 0, 0)};

// Fills a display-only number with up to six significant digits. When the exchange reads the
// controls it writes nothing, so the value never comes back from the text.
void ShowNumber(CDataExchange* pDX, int id, double value) {
    if (QWidget* control = pDX->PrepareEditCtrl(id); control && !pDX->m_bSaveAndValidate)
        SetWindowText(control, QString::number(value, 'g', 6));
}

// The screen's size in millimetres, as the system knows it; at 96 dots per inch where it does
// not know it.
QSizeF ScreenMillimetres(QWidget* widget) {
    QScreen* screen = widget && widget->screen() ? widget->screen() : QGuiApplication::primaryScreen();
    if (!screen) return {};
    const QSizeF physical = screen->physicalSize();
    // A screen may report no physical size, for example a virtual one, so the pixel count stands
    // in: 1920 pixels become 1920 * 25.4 / 96 = 508 mm.
    if (physical.width() > 0 && physical.height() > 0) return physical;
    const QSize pixels = screen->size();
    return QSizeF(pixels.width() * 25.4 / 96.0, pixels.height() * 25.4 / 96.0);
}

// A folder as the preferences keep it: trimmed, the documents folder when empty, with a
// closing "/".
QString NormalisedFolder(QString folder) {
    // Trimming comes first so that a text of blanks counts as empty. " /home/x " becomes
    // "/home/x/", and a folder that already ends in "/" gets no second one.
    folder = folder.trimmed();
    if (folder.isEmpty()) folder = GetMyDocumentsFolder();
    if (!folder.endsWith(QLatin1Char('/'))) folder += QLatin1Char('/');
    return folder;
}

// A control missing from the dialog template is skipped.
void EnableItem(CDialog* dialog, int id, bool enabled) {
    if (QWidget* control = dialog->GetDlgItem(id)) control->setEnabled(enabled);
}

} // namespace

// Reads the text by the C locale, whatever the system's language: "1.5" is accepted, "1,5" and an
// empty text are not. On failure value keeps what it held, so callers must look at the result.
bool ParseScaleFactor(const QString& text, double& value) {
    bool ok = false;
    const double parsed = QLocale::c().toDouble(text.trimmed(), &ok);
    if (ok) value = parsed;
    return ok;
}

// ---- background -----------------------------------------------------------------------------

CPrefBackgroundPage::CPrefBackgroundPage() : CPropertyPage((RegisterCadDialogTemplates(), 261)) {}

BOOL CPrefBackgroundPage::OnInitDialog() {
    FillComboFromStrings(this, 1592, kStrImageModes, 3);
    // A label does not paint its own background by default; without this the palette colour set in
    // ShowColor would stay invisible.
    if (auto* sample = qobject_cast<QLabel*>(GetDlgItem(1593))) sample->setAutoFillBackground(true);
    ShowColor();
    EnableControls();
    return CPropertyPage::OnInitDialog();
}

// Exchanges the mode, picture name and picture mode. The colour has no control to read: it lives
// in m_crColor, which OnColor changes and ShowColor displays.
void CPrefBackgroundPage::DoDataExchange(CDataExchange* pDX) {
    DDX_Radio(pDX, 1588, m_nMode);
    DDX_Text(pDX, 1590, m_strImageName);
    DDX_CBIndex(pDX, 1592, m_nImageMode);
}

// Mode 0 is the plain colour and opens the colour button; mode 1 is the picture and opens its
// name, browse button and mode list. It reads m_nMode, so the radio buttons must have been
// exchanged before the call.
void CPrefBackgroundPage::EnableControls() {
    EnableItem(this, 1478, m_nMode == 0);
    for (int id : {1513, 1590, 1591, 1514, 1592})
        EnableItem(this, id, m_nMode == 1);
}

void CPrefBackgroundPage::ShowColor() {
    QWidget* sample = GetDlgItem(1593);
    if (!sample) return;
    QPalette palette = sample->palette();
    palette.setColor(QPalette::Window, ColorOfRef(m_crColor));
    sample->setPalette(palette);
    sample->update();
}

BOOL CPrefBackgroundPage::OnCommand(int id, UINT notifyCode) {
    if (notifyCode == BN_CLICKED) {
        switch (id) {
        case 1588:
        case 1589:
            // The new choice is still only in the radio buttons; EnableControls would otherwise
            // act on the previous mode.
            UpdateData(TRUE);
            EnableControls();
            return TRUE;
        case 1478:
            OnColor();
            return TRUE;
        case 1591:
            OnBrowseImage();
            return TRUE;
        default:
            break;
        }
    }
    return CPropertyPage::OnCommand(id, notifyCode);
}

void CPrefBackgroundPage::OnColor() {
    UpdateData(TRUE);
    uint32_t custom[16];
    // Each of the 16 custom colours comes from the user's kept ones, with the default of the same
    // index as fallback. They must be set before the dialog is built and shown.
    for (int32_t i = 0; i < 16; ++i)
        custom[i] = CLVColorDialog::LoadCustomColor(i, kDefaultCustomColours[static_cast<size_t>(i)]);
    CLVColorDialog::SetCustomColors(custom);
    CLVColorDialog dialog(this);
    dialog.setCurrentColor(ColorOfRef(m_crColor));
    if (dialog.exec() != QDialog::Accepted) return;
    m_crColor = RefOfColor(dialog.selectedColor());
    ShowColor();
    update();
}

void CPrefBackgroundPage::OnBrowseImage() {
    // Takes in what the user has already changed on the page, because the UpdateData(FALSE) at the
    // end rewrites all its controls from the members and would undo those changes.
    UpdateData(TRUE);
    CLVFileDialog dialog(true, QStringLiteral("BitmapFolder"), QString(), QStringLiteral("dib"), QString());
    // Names and patterns are parallel lists: entry n of one belongs to entry n of the other, so
    // they must grow together.
    dialog.m_aFilterNames << QStringLiteral("Bitmap files (*.dib, *.bmp) ");
    dialog.m_aFilterExts << QStringLiteral("*.dib;*.bmp");
    if (dialog.DoModal() != kFileDialogOk) return;
    dialog.SaveDefaultDirectory();
    m_strImageName = dialog.GetPathName();
    UpdateData(FALSE);
}

// ---- monitor scale --------------------------------------------------------------------------

CPrefScalaMonitorPage::CPrefScalaMonitorPage() : CPropertyPage((RegisterCadDialogTemplates(), 262)) {}

BOOL CPrefScalaMonitorPage::OnInitDialog() {
    // The scales are edited as texts, kept apart from the numbers, so that a half-typed entry can
    // stay in the field while m_dScaleH and m_dScaleV hold the last values that parsed.
    m_strScaleH = QString::number(m_dScaleH, 'g', 6);
    m_strScaleV = QString::number(m_dScaleV, 'g', 6);
    const QSizeF screen = ScreenMillimetres(this);
    m_dScreenWidth = screen.width();
    m_dScreenHeight = screen.height();
    // The user size is the screen size times the scale: 508 mm at scale 2 gives 1016.
    m_dUserWidth = m_dScaleH * m_dScreenWidth;
    m_dUserHeight = m_dScreenHeight * m_dScaleV;
    return CPropertyPage::OnInitDialog();
}

void CPrefScalaMonitorPage::DoDataExchange(CDataExchange* pDX) {
    DDX_Text(pDX, 1489, m_strScaleH);
    DDX_Text(pDX, 1490, m_strScaleV);
    ShowNumber(pDX, 1491, m_dScreenWidth);
    ShowNumber(pDX, 1492, m_dScreenHeight);
    ShowNumber(pDX, 1493, m_dUserWidth);
    ShowNumber(pDX, 1494, m_dUserHeight);
}

// Recomputes the four sizes after a scale was typed. The screen is measured again each time, so
// the figures follow the dialog when it has been moved to another monitor.
void CPrefScalaMonitorPage::ComputeSizes() {
    const QSizeF screen = ScreenMillimetres(this);
    m_dScreenWidth = screen.width();
    m_dScreenHeight = screen.height();
    m_dUserWidth = m_dScaleH * m_dScreenWidth;
    m_dUserHeight = m_dScreenHeight * m_dScaleV;
    // Only the sizes change: the texts being typed stay as they are.
    CDataExchange exchange(this, FALSE);
    ShowNumber(&exchange, 1491, m_dScreenWidth);
    ShowNumber(&exchange, 1492, m_dScreenHeight);
    ShowNumber(&exchange, 1493, m_dUserWidth);
    ShowNumber(&exchange, 1494, m_dUserHeight);
}

BOOL CPrefScalaMonitorPage::OnCommand(int id, UINT notifyCode) {
    if ((id == 1489 || id == 1490) && notifyCode == EN_CHANGE) {
        UpdateData(TRUE);
        double h = 0;
        double v = 0;
        // Both texts must parse before either scale is taken. While one is empty or unfinished the
        // sizes shown stay as they were. The range is not checked here, since a value passes
        // through other numbers while it is typed; OnKillActive does that.
        if (ParseScaleFactor(m_strScaleH, h) && ParseScaleFactor(m_strScaleV, v)) {
            m_dScaleH = h;
            m_dScaleV = v;
            ComputeSizes();
        }
        return TRUE;
    }
    return CPropertyPage::OnCommand(id, notifyCode);
}

// Checks the horizontal scale, then the vertical one, and stops at the first that fails: the user
// gets a message, the field is selected and FALSE keeps the page active. The members are set only
// after both fields passed.
BOOL CPrefScalaMonitorPage::OnKillActive() {
    UpdateData(TRUE);
    const std::pair<const QString*, int> fields[] = {{&m_strScaleH, 1489}, {&m_strScaleV, 1490}};
    double values[2] = {0, 0};
    for (int i = 0; i < 2; ++i) {
        double& value = values[i];
        // A text that is no number says so (a decimal comma named); a number outside the range
        // names the range.
        if (!ParseScaleFactor(*fields[i].first, value)) {
            ShowNumberRefusal(kStrNumeroNonValido, *fields[i].first);
            SelectRefusedValue(GetDlgItem(fields[i].second));
            return FALSE;
        }
        if (value < kMinMonitorScale || value > kMaxMonitorScale) {
            // The limits are put into the text with one decimal, so a limit of 1 would read "1.0".
            AfxMessageBox(platform::LoadResourceString(kStrCompresoTra)
                              .replace(QStringLiteral("%1"), QString::number(kMinMonitorScale, 'f', 1))
                              .replace(QStringLiteral("%2"), QString::number(kMaxMonitorScale, 'f', 1)),
                          MB_OK | MB_ICONEXCLAMATION);
            SelectRefusedValue(GetDlgItem(fields[i].second));
            return FALSE;
        }
    }
    m_dScaleH = values[0];
    m_dScaleV = values[1];
    return TRUE;
}

// ---- saving ---------------------------------------------------------------------------------

CPrefSavePage::CPrefSavePage() : CPropertyPage((RegisterCadDialogTemplates(), 263)) {}

BOOL CPrefSavePage::OnInitDialog() {
    // The up-down control: its up arrow raises the interval, its down arrow lowers it.
    if (QWidget* holder = GetDlgItem(1598)) {
        // The layout and the two buttons are children of the holder, which deletes them with the
        // page.
        auto* layout = new QVBoxLayout(holder);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        // The deltas follow the up-down control's convention, where up is negative; OnDeltaPos
        // subtracts them, so -1 raises the interval by one.
        for (const auto& [arrow, delta] : {std::pair{Qt::UpArrow, -1}, std::pair{Qt::DownArrow, 1}}) {
            auto* button = new QToolButton(holder);
            button->setArrowType(arrow);
            button->setAutoRepeat(true);
            button->setObjectName(arrow == Qt::UpArrow ? QStringLiteral("up") : QStringLiteral("down"));
            button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
            // The delta is copied into a variable of its own because a structured binding cannot
            // be captured directly before C++20.
            connect(button, &QToolButton::clicked, this, [this, d = delta] { OnDeltaPos(d); });
            layout->addWidget(button);
        }
    }
    const BOOL result = CPropertyPage::OnInitDialog();
    EnableControls();
    return result;
}

void CPrefSavePage::DoDataExchange(CDataExchange* pDX) {
    DDX_Check(pDX, 1596, m_bAutoSave);
    DDX_Check(pDX, 1595, m_bCreateBAK);
    // The interval passes through a local text, so reading the controls leaves m_nAutoSaveTime
    // alone. On this page only OnDeltaPos changes it, which keeps the limits in one place.
    QString interval = QString::number(m_nAutoSaveTime);
    DDX_Text(pDX, 1597, interval);
    DDX_Text(pDX, 1756, m_strFolder);
}

// The interval's field, arrows and labels can be used only while automatic saving is on; the
// caller must have exchanged m_bAutoSave first.
void CPrefSavePage::EnableControls() {
    for (int id : {1513, 1597, 1598, 1514})
        EnableItem(this, id, m_bAutoSave != 0);
}

BOOL CPrefSavePage::OnCommand(int id, UINT notifyCode) {
    if (notifyCode == BN_CLICKED && id == 1596) {
        UpdateData(TRUE);
        EnableControls();
        return TRUE;
    }
    if (notifyCode == BN_CLICKED && id == 1478) {
        OnBrowse();
        return TRUE;
    }
    return CPropertyPage::OnCommand(id, notifyCode);
}

void CPrefSavePage::OnDeltaPos(int32_t delta) {
    UpdateData(TRUE);
    // At either limit a further click changes nothing: at kMaxAutoSaveTime the up arrow computes
    // one more and is clamped back.
    m_nAutoSaveTime = std::clamp<int32_t>(m_nAutoSaveTime - delta, kMinAutoSaveTime, kMaxAutoSaveTime);
    UpdateData(FALSE);
}

void CPrefSavePage::OnBrowse() {
    UpdateData(TRUE);
    QString folder = m_strFolder.trimmed();
    if (folder.isEmpty()) folder = GetMyDocumentsFolder();
    CLVBrowseForFolder browser(platform::LoadResourceString(kStrFolderTitle), folder);
    const QString chosen = browser.Browse(this);
    // An empty result means no folder was chosen, and the field keeps its text.
    if (chosen.isEmpty()) return;
    m_strFolder = chosen.endsWith(QLatin1Char('/')) ? chosen : chosen + QLatin1Char('/');
    UpdateData(FALSE);
}

BOOL CPrefSavePage::OnKillActive() {
    UpdateData(TRUE);
    m_strFolder = NormalisedFolder(m_strFolder);
    // The tidied folder is shown before the check, so the field and a possible refusal name the
    // same path.
    UpdateData(FALSE);
    if (!FileExists(m_strFolder + QStringLiteral("*.*"))) {
        AfxMessageBox(
            platform::FillStringArguments(platform::LoadResourceString(kStrBadFolder), {m_strFolder}),
            MB_OK | MB_ICONEXCLAMATION);
        return FALSE;
    }
    return TRUE;
}

// ---- the application's preferences ----------------------------------------------------------

void CCADBaseApp::LoadPreferences() {
    // Each member serves as the default of its own key, so a key that is absent from the profile
    // leaves the value the application started with.
    m_nBackMode = LVGetProfileInt(kPrefSection, QStringLiteral("BackMode"), m_nBackMode);
    m_crBackColor = LVGetProfileFlags(kPrefSection, QStringLiteral("BackColor"), m_crBackColor);
    m_strBackImageName =
        LVGetProfileString(kPrefSection, QStringLiteral("BackImageName"), m_strBackImageName);
    m_nBackImageMode = LVGetProfileInt(kPrefSection, QStringLiteral("BackImageMode"), m_nBackImageMode);
    m_bCreateBAK = LVGetProfileInt(kPrefSection, QStringLiteral("CreateBAK"), m_bCreateBAK) != 0;
    m_bAutoSave = LVGetProfileInt(kPrefSection, QStringLiteral("AutoSave"), m_bAutoSave) != 0;
    // A negative stored interval becomes 0. The upper limit of the saving page is not applied
    // here.
    m_nAutoSaveTime =
        std::max(0, LVGetProfileInt(kPrefSection, QStringLiteral("AutoSaveTime"), m_nAutoSaveTime));
}

// Writes the same keys as LoadPreferences reads; a key added to one must be added to the other
// with the matching kind of call. The default folder and the monitor scales are not among them.
void CCADBaseApp::SavePreferences() {
    LVWriteProfileInt(kPrefSection, QStringLiteral("BackMode"), m_nBackMode);
    LVWriteProfileFlags(kPrefSection, QStringLiteral("BackColor"), m_crBackColor);
    LVWriteProfileString(kPrefSection, QStringLiteral("BackImageName"), m_strBackImageName);
    LVWriteProfileInt(kPrefSection, QStringLiteral("BackImageMode"), m_nBackImageMode);
    LVWriteProfileInt(kPrefSection, QStringLiteral("CreateBAK"), m_bCreateBAK);
    LVWriteProfileInt(kPrefSection, QStringLiteral("AutoSave"), m_bAutoSave);
    LVWriteProfileInt(kPrefSection, QStringLiteral("AutoSaveTime"), m_nAutoSaveTime);
}

void CCADBaseApp::OnPreferences() {
    // The pages are declared before the sheet that points to them, so they outlive it and their
    // members can still be read after DoModal returns.
    CPrefBackgroundPage background;
    CPrefScalaMonitorPage monitor;
    CPrefSavePage save;
    background.m_nMode = m_nBackMode;
    background.m_crColor = m_crBackColor;
    background.m_strImageName = m_strBackImageName;
    background.m_nImageMode = m_nBackImageMode;
    save.m_bAutoSave = m_bAutoSave;
    save.m_bCreateBAK = m_bCreateBAK;
    save.m_nAutoSaveTime = m_nAutoSaveTime;
    save.m_strFolder = m_strDefaultFolder;
    monitor.m_dScaleH = m_dMonitorScaleH;
    monitor.m_dScaleV = m_dMonitorScaleV;

    CPropertySheet sheet(platform::LoadResourceString(kStrPreferences), m_pMainWnd);
    sheet.AddPage(&background);
    sheet.AddPage(&monitor);
    sheet.AddPage(&save);
    if (sheet.DoModal() != IDOK) return;

    m_nBackMode = background.m_nMode;
    m_crBackColor = background.m_crColor;
    // The comparison needs the old name, so it must come before m_strBackImageName is overwritten
    // below. With an unchanged name the decoded picture is kept and not loaded again.
    if (QString::compare(background.m_strImageName, m_strBackImageName, Qt::CaseInsensitive) != 0) {
        // Another picture: the main window decodes it when it paints next.
        m_backImage = QImage();
        m_bBackImageLoaded = false;
    }
    m_strBackImageName = background.m_strImageName;
    m_nBackImageMode = background.m_nImageMode;
    m_bCreateBAK = save.m_bCreateBAK;
    m_bAutoSave = save.m_bAutoSave;
    m_nAutoSaveTime = save.m_nAutoSaveTime;
    m_strDefaultFolder = save.m_strFolder;
    // The folder goes to the profile at once, since SavePreferences does not write it.
    LVWriteProfileString(kPrefSection, QStringLiteral("SavePath"), save.m_strFolder);
    m_dMonitorScaleH = monitor.m_dScaleH;
    m_dMonitorScaleV = monitor.m_dScaleV;
    // The main window is told last, when all members hold their new values, because it repaints
    // from them. A main window of another class is left alone.
    if (auto* frame = dynamic_cast<CMainFrame*>(m_pMainWnd)) {
        frame->SendMessage(WM_CAD_NOTIFY, 12, 0);
        frame->UpdateBackground();
        frame->update();
    }
}
