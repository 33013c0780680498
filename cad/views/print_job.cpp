/*
 * Takes a print from the view's menu commands through the job and its dialog to pages on a
 * printer, in a PDF file or in the preview. The view's printJob sits on the job stack and receives
 * its steps as commands through Start; ShowPrintDialog translates the dialog's result into the
 * next one. Paper and preview share DrawPrintPage, which passes page and mode to the view's OnDraw
 * through fields of the view. Flags such as closedByDialog, dialogResult and previewPrinted link
 * the steps and must be set before the command that reads them. OnEndPrinting closes each direct
 * print or preview and lets the job on top continue.
 */
#include "cad/views/print_job.h"

#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QPrinter>
#include <QPushButton>
#include <algorithm>
#include <cmath>
#include <memory>

#include "cad/engine/commands/print_input.h"
#include "cad/engine/database/engine_values.h"
#include "cad/engine/database/module_record.h"
#include "cad/engine/database/print_settings.h"
#include "cad/shell/file_dialog.h"
#include "cad/shell/print_setup.h"
#include "cad/shell/program_paths.h"
#include "cad/shell/shell_host.h"
#include "cad/shell/shell_message.h"
#include "cad/views/cad_messages.h"
#include "cad/views/cad_view.h"
#include "cad/views/number_bars.h"
#include "cad/views/print_dialog.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/painter_dc.h"
#include "platform/ui/cmd_target.h"
#include "platform/ui/print_preview.h"
#include "platform/ui/printer.h"
#include "platform/ui/win_app.h"

namespace {

constexpr UINT kCmdPrint = 32875;
constexpr UINT kCmdPreview = 32882;
constexpr UINT kCmdPrintDirect = 57608;
constexpr UINT kCmdPreviewEntry = 57609;
constexpr int32_t kMsgCommandFailed = 61705;
constexpr int32_t kStrOnePage = 61505;
constexpr int32_t kStrTwoPages = 61506;
constexpr int32_t kAcceptedValue = 21;
// Paper and margins arrive in hundredths of a millimetre and are stored in metres: 21000 becomes
// 0.21.
constexpr double kHundredthsMmPerMetre = 100000.0;
constexpr double kMetresPerInch = 0.0254;

// The preview of the view's print: its pages drawn through the printing path. It stands for the
// main window while it shows, under the main window's title.
PreviewCaptions CadPreviewCaptions(const QWidget* main) {
    PreviewCaptions captions;
    if (main) captions.title = main->windowTitle();
    captions.print = QStringLiteral("&Stampa...");
    captions.next = QStringLiteral("Pagina &successiva");
    captions.previous = QStringLiteral("Pagina &precedente");
    captions.onePage = ShellString(kStrOnePage);
    captions.twoPages = ShellString(kStrTwoPages);
    captions.close = QStringLiteral("&Chiudi");
    return captions;
}

// SendMessage returns after the main window has handled the notice, so the caller can rely on the
// order of its steps. Without a main window nothing is sent.
void SendToMain(CCADView& view, WPARAM code, LPARAM data) {
    if (QWidget* main = view.MainWindow()) ::SendMessage(main, WM_CAD_NOTIFY, code, data);
}

// The message of a print that could not be carried out, naming the printer.
void ReportPrintFailure(const QString& printer) {
    ShellMessageBox(ShellString(kMsgCommandFailed) + QStringLiteral("\n") + printer, platform::MessageIcon::Error);
}

// End of printing or of a preview: the bars come back after a preview, the top job hears of it.
void OnEndPrinting(CCADView& view, bool preview) {
    if (preview) SendToMain(view, 58, 2);
    // The job may start the real print from within this call, so the bars are brought back before
    // it.
    if (CJob* top = view.jobs.Top()) top->AfterPrint();
    view.printingPreview = 0;
}

// The print preview entry: the preview runs modally; its print button prints directly.
void OnPrintPreviewEntry(CCADView& view) {
    if (!view.GetModule()) return;
    SendToMain(view, 58, 1);
    // Cleared first, so that leaving early cannot pass off an earlier preview's print as this
    // one's.
    view.previewPrinted = 0;
    // A procedure previews one page per print block: "next" goes on to the next block's preview,
    // and only the close button ends the procedure's previews.
    const bool procedureModule = view.GetModule()->tipo == kModuloProcedura;
    // The cast gives null for a frame that is no such link, and the preview then counts as an
    // ordinary one.
    const auto* frame = dynamic_cast<const ModuleWindowLink*>(view.frame);
    const bool procedurePreview = procedureModule && frame && frame->ProcedurePreviewRunning();
    bool nextBlock = false;
    {
        // The callbacks hold the view by reference, and the enclosing block destroys the preview
        // window before the closing messages go out and before a direct print can start.
        CPreviewWnd preview(
            view.MainWindow(), CadPreviewCaptions(view.MainWindow()),
            [&view] { return PrintPageCount(*view.GetModule()); },
            [&view](int32_t page, int dpi) { return RenderPreviewPage(view, page, dpi); });
        if (procedureModule) {
            preview.FixButton(kPreviewPagesButton, false, ShellString(kStrOnePage));
            preview.FixButton(kPreviewPreviousButton, false);
        }
        if (procedurePreview) {
            preview.FixButton(kPreviewPrintButton, false);
            preview.FixButton(kPreviewNextButton, true);
            QPushButton* next = preview.Button(kPreviewNextButton);
            // Removes every connection of the button's click, the preview's own page turning
            // included, so that next does nothing but end this preview.
            QObject::disconnect(next, &QPushButton::clicked, nullptr, nullptr);
            QObject::connect(next, &QPushButton::clicked, &preview, [&] {
                // Both this button and close end the modal run; the flag tells them apart
                // afterwards.
                nextBlock = true;
                preview.reject();
            });
        }
        preview.exec();
        view.previewPrinted = preview.Printed() ? 1 : 0;
    }
    if (!nextBlock) SendToMain(view, 61, 0);
    // If the print job is still on the stack, its AfterPrint does the printing. The test below
    // serves the menu preview, marked by the -1 that OnPreviewFromMenu sets.
    OnEndPrinting(view, true);
    // Started from the menu: the print job has already left the stack.
    if (view.previewPrinted && view.printJob.dialogResult == -1) view.RunViewCommand(kCmdPrintDirect);
}

// The PDF file a print without a system printer goes into, proposed as the document's name with
// ".pdf" in the document's folder (the default folder of documents for one never saved); the user
// confirms or changes it. False when the user cancels.
bool AskPdfFile(const CCADView& view, QString& path) {
    const CDocument* document = view.GetDocument();
    // A view without a document of its own falls back on the program's current one.
    if (!document)
        if (const ShellHost* host = GetShellHost()) document = host->CurrentDocument();
    FileDialogRequest request;
    request.open = false;
    request.title = QStringLiteral("Stampa");
    request.filters = {FileFilterEntry(QStringLiteral("PDF"), QStringLiteral("*.pdf"))};
    request.defaultSuffix = QStringLiteral("pdf");
    QString name;
    if (document && !document->GetPathName().isEmpty()) {
        const QFileInfo file(document->GetPathName());
        request.folder = file.absolutePath();
        // Only the last suffix is dropped: "casa.1.dat" proposes "casa.1.pdf".
        name = file.completeBaseName();
    } else {
        const CWinApp* app = AfxGetApp();
        request.folder =
            app && !app->m_strDefaultFolder.isEmpty() ? app->m_strDefaultFolder : GetMyDocumentsFolder();
        if (document) name = QFileInfo(document->GetTitle()).completeBaseName();
    }
    if (name.isEmpty()) name = QStringLiteral("Stampa");
    request.fileName = QDir(request.folder).filePath(name + QStringLiteral(".pdf"));
    FileDialogAnswer answer;
    if (!RunFileDialog(request, answer) || answer.path.isEmpty()) return false;
    path = answer.path;
    return true;
}

void OnPrintDirect(CCADView& view) {
    std::unique_ptr<QPrinter> printer = MakeApplicationPrinter();
    if (!printer) {
        ReportPrintFailure(ApplicationPrinterChoice().printerName);
    } else if (printer->outputFormat() == QPrinter::PdfFormat) {
        // Printing to a file, as on a machine without printers: the file is asked for each time.
        QString file;
        // Cancelling the file dialog skips the printing but not the end-of-print step below.
        if (AskPdfFile(view, file)) {
            printer->setOutputFileName(file);
            PrintModule(view, *printer);
        }
    } else {
        PrintModule(view, *printer);
    }
    // Reached on every path, a missing printer or a failed print included, so that a waiting job
    // hears of the end.
    OnEndPrinting(view, false);
}

void OnPreviewFromMenu(CCADView& view) {
    CPrintJob& job = view.printJob;
    view.jobs.Push(&job);
    job.ResetEventRecord();
    job.LoadPaper();
    job.reopenDialog = 0;
    job.closedByDialog = 0;
    job.Start(kStampaInizio);
    // Set between the two starts: the job begins as one that stays open, and the preview command
    // then runs as if the dialog had closed it.
    job.closedByDialog = 1;
    job.Start(kStampaAnteprima);
    // Must precede the preview command, which reads -1 as started from the menu and then prints
    // directly when its print button was used.
    job.dialogResult = -1;
    view.RunViewCommand(kCmdPreviewEntry);
    job.reopenDialog = 1;
    view.ShowIdlePrompt();
}

// Page or printer set-up while the print job is on top: the job ends any pick and the dialog
// comes back with the set-up; otherwise the program's own set-up.
void OnSetup(CCADView& view, int32_t request) {
    if (view.jobs.Top() == &view.printJob) {
        CPrintJob& job = view.printJob;
        // Stored before the pick is ended, because the dialog that comes back takes the request
        // from here and clears it.
        job.setupRequest = request;
        // A right click at the last pointer position ends the pick; the dialog then comes back.
        job.OnRButtonDown(0, job.lastPoint.x(), job.lastPoint.y());
        return;
    }
    if (ShellHost* host = GetShellHost()) {
        if (request == 1)
            host->OnFilePrintSetup();
        else
            host->OnFilePageSetup();
    }
}

} // namespace

// Replaces only paper and margins; the other settings are loaded and stored back unchanged. An A4
// sheet of 21000 by 29700 is stored as 0.21 by 0.297 metres.
void LoadPaperIntoSettings(RecordModulo& module) {
    PrintSettingsBlock s = LoadPrintSettings(module);
    const QSize paper = GetPrinterPaperSize();
    // The rectangle is just a carrier for four margins, one per edge. The settings keep them in
    // the order left, right, bottom, top.
    const QRect& m = PageMargins();
    s.paperWidth = paper.width() / kHundredthsMmPerMetre;
    s.paperHeight = paper.height() / kHundredthsMmPerMetre;
    s.margins[0] = m.left() / kHundredthsMmPerMetre;
    s.margins[1] = m.right() / kHundredthsMmPerMetre;
    s.margins[2] = m.bottom() / kHundredthsMmPerMetre;
    s.margins[3] = m.top() / kHundredthsMmPerMetre;
    StorePrintSettings(module, s);
}

// Counts from the stored settings, so a change of paper or scale has to be stored before it shows
// here.
int32_t PrintPageCount(const RecordModulo& module) {
    return PagineStampa(LoadPrintSettings(module));
}

void DrawPrintPage(CCADView& view, QPainter& painter, int32_t page, bool preview) {
    // The preview gets a printer context as well, which keeps it on the same drawing path as the
    // paper.
    const HDC dc = CreatePainterDC(&painter, DT_RASPRINTER);
    if (!dc) return;
    view.printPage = page;
    view.printingPreview = preview ? 1 : 0;
    const QPaintDevice* device = painter.device();
    // The preview covers the whole picture; on paper the rectangle stays null.
    view.previewPageRect = preview ? QRect(0, 0, device->width(), device->height()) : QRect();
    view.OnDraw(dc);
    DeleteDC(dc);
    // Page and rectangle go back to their resting values so that later screen drawing does not see
    // them. printingPreview stays set until OnEndPrinting clears it.
    view.printPage = 1;
    view.previewPageRect = QRect();
}

bool PrintModule(CCADView& view, QPrinter& printer) {
    RecordModulo* module = view.GetModule();
    if (!module) return false;
    QPainter painter;
    if (!painter.begin(&printer)) {
        ReportPrintFailure(PrinterLabel(printer));
        return false;
    }
    const int32_t pages = PrintPageCount(*module);
    for (int32_t page = 1; page <= pages; ++page) {
        // Beginning the painter has already opened the first page, so three pages need two calls;
        // one more would add a blank sheet.
        if (page > 1 && !printer.newPage()) {
            painter.end();
            ReportPrintFailure(PrinterLabel(printer));
            return false;
        }
        DrawPrintPage(view, painter, page, false);
    }
    // Ending the painter is what finishes the job, so errors can still appear here and the printer
    // state is read afterwards.
    if (!painter.end() || printer.printerState() == QPrinter::Error) {
        ReportPrintFailure(PrinterLabel(printer));
        return false;
    }
    return true;
}

QImage RenderPreviewPage(CCADView& view, int32_t page, int dpi) {
    RecordModulo* module = view.GetModule();
    if (!module) return {};
    const PrintSettingsBlock s = LoadPrintSettings(*module);
    // At 96 dpi an A4 width of 0.21 m gives 793.7, rounded to 794 pixels. The minimum of 1 matters
    // because a picture with a zero side is null and cannot be painted on.
    const int width = std::max(1, int(std::lround(s.paperWidth / kMetresPerInch * dpi)));
    const int height = std::max(1, int(std::lround(s.paperHeight / kMetresPerInch * dpi)));
    QImage picture(width, height, QImage::Format_RGB32);
    // The picture carries the real resolution, 3780 dots per metre at 96 dpi, so that sizes
    // derived from the device match the paper.
    const int dotsPerMetre = int(std::lround(dpi / kMetresPerInch));
    picture.setDotsPerMeterX(dotsPerMetre);
    picture.setDotsPerMeterY(dotsPerMetre);
    // A new QImage has undefined contents, so the sheet has to be filled before drawing.
    picture.fill(Qt::white);
    QPainter painter(&picture);
    DrawPrintPage(view, painter, page, true);
    // The painter must let go of the picture before it is returned.
    painter.end();
    return picture;
}

// ---- the view's print set-up --------------------------------------------------------------------

void CCADView::StartPrintJob(int32_t mode) {
    jobs.Push(&printJob);
    printJob.mode = mode;
    printJob.ResetEventRecord();
    printJob.LoadPaper();
    printJob.closedByDialog = 0;
    printJob.Start(kStampaInizio);
    if (RecordModulo* module = GetModule())
        if (RecordDocumento* document = Document()) DisegnaFinestraStampa(*document, *module, kFrameWindow | kFrameSheet);
    FlushBackBuffer();
    ShowIdlePrompt();
}

// False while another job lies on top of the print job, even though it is still on the stack.
BOOL CCADView::IsPrintJobActive() const {
    return !jobs.IsEmpty() && jobs.Top() == &printJob;
}

void MapPrintCommands(CCADView& view) {
    // The handlers outlive this call, so they copy a pointer; the view has to live as long as its
    // command map.
    CCADView* v = &view;
    view.MapCommand(kCmdPrint, [v] { v->StartPrintJob(0); });
    view.MapCommand(kCmdPreview, [v] { OnPreviewFromMenu(*v); });
    view.MapCommand(kCmdPageSetup, [v] { OnSetup(*v, 2); });
    view.MapCommand(kCmdPrintSetup, [v] { OnSetup(*v, 1); });
    view.MapCommand(kCmdPrintDirect, [v] { OnPrintDirect(*v); });
    view.MapCommand(kCmdPreviewEntry, [v] { OnPrintPreviewEntry(*v); });
    const auto hasPrinter = [](CCmdUI* ui) { ui->Enable(HasApplicationPrinter()); };
    view.MapUpdate(kCmdPrint, hasPrinter);
    view.MapUpdate(kCmdPreview, hasPrinter);
}

// ---- CPrintJob ----------------------------------------------------------------------------------

void CPrintJob::LoadPaper() {
    if (module) LoadPaperIntoSettings(*module);
}

// Clears the record first, so that nothing of the previous event is left in it, then runs the job
// with the command as the event's parameter.
void CPrintJob::Start(int32_t command, int32_t subCommand) {
    ResetEventRecord();
    eventRecord.event = kJobEventStart;
    eventRecord.param = command;
    eventRecord.subCommand = subCommand;
    Run();
}

void CPrintJob::AcceptAndPrint() {
    closedByDialog = 1;
    Start(kStampaAccetta);
    // Preset to 0, so the main window is notified only when the value read after the accept
    // command is exactly 1.
    int32_t accepted = 0;
    LoadValuePRO(&accepted, kAcceptedValue);
    if (!view) return;
    if (accepted == 1) SendToMain(*view, 29, 0);
    // Carries out pending repainting before the print takes over.
    view->UpdateWindow();
    view->RunViewCommand(kCmdPrintDirect);
}

void CPrintJob::ShowPrintDialog() {
    if (!view || !module) return;
    CStampaCAD dialog(view->MainWindow());
    dialog.m_pView = view;
    dialog.m_pModule = module;
    dialog.m_nCopies = std::max(1, ApplicationPrinterChoice().copies);
    dialog.m_nCallerMode = mode;
    dialog.m_nPendingSetup = setupRequest;
    // Taken once: cleared before the modal run so that the next dialog does not repeat the set-up.
    setupRequest = 0;
    dialogResult = dialog.DoModal();
    // Applies to every result, cancel included, and comes before the switch because printing
    // starts inside it.
    SetApplicationCopies(dialog.m_nCopies);
    RecordDocumento* document = Document();
    switch (dialogResult) {
    case IDOK:
        if (mode == 0) {
            AcceptAndPrint();
        } else {
            // For a procedure the accept command is all that is started here; no direct print
            // follows.
            closedByDialog = 1;
            Start(kStampaAccetta);
        }
        break;
    case kPrintResultPreview:
        // The job stays open during the preview, and dialogResult keeps the preview code by which
        // AfterPrint recognises its turn.
        previewFromDialog = 1;
        closedByDialog = 0;
        Start(kStampaAnteprima);
        view->RunViewCommand(kCmdPreviewEntry);
        break;
    case kPrintResultSelect:
    case kPrintResultSheet: {
        SendToMain(*view, 59, 0);
        view->UpdateWindow();
        const bool rect = dialogResult == kPrintResultSelect;
        // The dialog closed with the frame still drawn. Drawing the part about to be picked once
        // more takes it off, the window for a rectangle or the sheet for a move.
        if (document) DisegnaFinestraStampa(*document, *module, rect ? kFrameWindow : kFrameSheet);
        view->FlushBackBuffer();
        closedByDialog = 0;
        if (rect)
            Start(kStampaRiquadro);
        else
            Start(kStampaFoglio, kStampaFoglioPunto);
        break;
    }
    default:
        // Cancel and any result not listed above end the job the same way.
        closedByDialog = 1;
        Start(kStampaAnnulla);
        break;
    }
}

// Ignores the end of any print that did not follow a preview from the dialog. If the preview's
// print button was used, the job is accepted and printed; otherwise the message is posted rather
// than sent, so that the preview command can finish first.
void CPrintJob::AfterPrint() {
    if (dialogResult != kPrintResultPreview || !view) return;
    if (view->previewPrinted)
        AcceptAndPrint();
    else
        view->PostMessage(WM_CAD_NOTIFY, 41, 0);
}
