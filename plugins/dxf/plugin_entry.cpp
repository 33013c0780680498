// The two conversion flows of the DXF plug-in and its small exports.
#include "plugins/dxf/plugin_entry.h"

#include <cstdio>
#include <new>
#include <string>

#include "platform/core/codepage.h"
#include "platform/core/window_link.h"
#include "plugins/dxf/dxf_document.h"
#include "plugins/dxf/dxf_entity.h"
#include "plugins/dxf/exchange_model.h"
#include "plugins/dxf/font_metrics.h"
#include "plugins/dxf/run_state.h"

namespace {

constexpr char kFilter[] = "AutoCAD DXF files (*.dxf) \0*.dxf\0";

void SendThroughLink(void* window, uint32_t message, intptr_t wParam, intptr_t lParam) {
    platform::SendWindowMessage(window, message, static_cast<uintptr_t>(wParam), lParam);
}

// The progress messages go to the host's window through its link.
void InstallSender() {
    if (runState.sender == nullptr) runState.sender = SendThroughLink;
}

// The face names of the installed TrueType families, for the text conversions of an import.
void RefillFontNames() {
    DestroyStringArray(runState.fontNames);
    for (const std::string& family : InstalledOutlineFamilies()) {
        std::string ansi = platform::Utf16ToAnsi(platform::Utf8ToUtf16(family));
        int32_t index = runState.fontNames.count;
        GrowStringArray(runState.fontNames, index + 1);
        runState.fontNames[index] = CCADString(ansi.c_str());
    }
}

} // namespace

void DxfQueryStrings(const char** name, const char** filter, const char** extension) {
    if (name != nullptr) *name = "DXF";
    if (filter != nullptr) *filter = kFilter;
    if (extension != nullptr) *extension = "dxf";
}

void DxfQueryFlags(int32_t* a, int32_t* b, int32_t* c) {
    if (a != nullptr) *a = 1;
    if (b != nullptr) *b = 15;
    if (c != nullptr) *c = 115201;
}

void* DxfSetMessageWindow(void* window) {
    runState.messageWindow = window;
    return window;
}

int32_t DxfSetImportParameter(double scale, int32_t flags) {
    runState.importScale = scale;
    runState.importFlags = flags;
    return flags;
}

int32_t DxfExport(const char* exchangePath, const char* dxfPath) {
    if (exchangePath == nullptr || dxfPath == nullptr) return kDxfCannotOpen;
    InstallSender();
    CCIF_ExportClass model;
    runState.objectSerial = 0;
    runState.styleSerial = 0;
    int32_t result = model.Read(exchangePath);
    if (result != 0) return result;
    // The number format is set before the template is made, so that every export writes the
    // same reals the same way.
    runState.numberFormat = CCADString("%16.8g");
    CDXFFile document;
    document.CreateTemplate();
    ClearUnsupported();
    document.FromExchange(model);
    document.AssignHandles();
    result = document.Write(CCADString(dxfPath), model.progressWindow);
    ShowUnsupportedWarning(false);
    return result;
}

namespace {

int32_t ImportWhole(const char* dxfPath, const char* exchangePath);

} // namespace

int32_t DxfImport(const char* dxfPath, const char* exchangePath) {
    if (dxfPath == nullptr || exchangePath == nullptr) return kDxfCannotOpen;
    try {
        return ImportWhole(dxfPath, exchangePath);
    } catch (const std::bad_alloc&) {
        // A file too large for the memory left is refused like a malformed one, at the row
        // reached; what was built for it is gone with the unwinding and nothing was written.
        std::remove(exchangePath);
        NoteRefusal(runState.rowCounter, kRefusalMemory);
        return ShowRefusal(dxfPath);
    }
}

namespace {

int32_t ImportWhole(const char* dxfPath, const char* exchangePath) {
    InstallSender();
    CDXFFile document;
    // The conversion takes the entities one at a time.
    document.packEntities = true;
    runState.unitScale = runState.importScale;
    runState.skipHiddenLayers = (runState.importFlags & 8) != 0 ? 1 : 0;
    RefillFontNames();
    CCIF_ExportClass model;
    // Nothing looks at the converted objects before they are written.
    model.spoolObjects = true;
    runState.styleSerial = 0;
    runState.objectSerial = 0;
    model.dataFile.AddKey("NP", "DXF");
    model.dataFile.AddKeyInt("V1", 0);
    runState.rowCounter = 0;
    runState.refusalRow = 0;
    runState.refusalReason = nullptr;
    ClearUnsupported();
    int32_t result = document.Read(CCADString(dxfPath), &model.progressWindow);
    if (result == kDxfSyntaxError) return ShowRefusal(dxfPath);
    if (result != kDxfOk) return result;
    int32_t flags = runState.importFlags;
    if (document.ToExchange(model, flags & 1, (flags >> 1) & 1) != 0) return ShowRefusal(dxfPath);
    result = model.Write(exchangePath, (flags >> 2) & 1);
    ShowUnsupportedWarning(true);
    return result;
}

} // namespace

std::string RefusalText(const char* dxfPath) {
    // The host's own words for a refused import: the row, then the reason, after the file.
    std::string text = dxfPath != nullptr ? dxfPath : "";
    text += "\nErrore alla riga numero: " + std::to_string(runState.refusalRow);
    if (runState.refusalReason != nullptr) text += std::string("\n") + runState.refusalReason;
    return text;
}

int32_t ShowRefusal(const char* dxfPath) {
    const auto* link = static_cast<const platform::WindowLink*>(runState.messageWindow);
    if (link == nullptr || link->magic != platform::kWindowLinkMagic || link->messageBox == nullptr)
        return kDxfSyntaxError;
    const std::string text = RefusalText(dxfPath);
    platform::MessageBoxRequest request{text, "Errore", platform::MessageButtons::Ok,
                                        platform::MessageIcon::Exclamation, runState.messageWindow};
    platform::ShowOwnedMessageBox(runState.messageWindow, request);
    return kDxfRefusalShown;
}

CCADString UnsupportedWarningText(bool import) {
    CCADString text;
    const StringArray& kinds = runState.unsupportedKinds;
    // Blocks nested deeper than the program draws are imported whole, but their deeper levels
    // show nowhere, not even in the drawing's extents: the user is told how deep the file goes.
    CCADString nesting;
    if (import && runState.deepestNesting > kDrawnNestingLevels)
        nesting.Format(
            "I blocchi del file sono annidati in %d livelli: quelli oltre il %d%s non vengono disegnati.",
            runState.deepestNesting, kDrawnNestingLevels, "\xB0");
    // Characters the program's code page lacks are shown as "?": the user learns where.
    CCADString lost;
    if (import && (runState.lostCharacterTexts > 0 || runState.lostCharacterNames > 0)) {
        lost.Append("Caratteri non rappresentabili sostituiti da \"?\" in ");
        CCADString part;
        if (runState.lostCharacterTexts > 0) {
            part.Format("%d %s", runState.lostCharacterTexts, runState.lostCharacterTexts == 1 ? "testo" : "testi");
            lost.Append(part.Text());
        }
        if (runState.lostCharacterNames > 0) {
            if (runState.lostCharacterTexts > 0) lost.Append(" e ");
            part.Format("%d %s", runState.lostCharacterNames, runState.lostCharacterNames == 1 ? "nome" : "nomi");
            lost.Append(part.Text());
        }
        lost.Append(".");
    }
    if (!lost.IsEmpty()) {
        if (!nesting.IsEmpty()) nesting.Append("\n");
        nesting.Append(lost.Text());
    }
    // Names longer than the program reads of a name of their kind are cut: the user learns how many.
    if (import && runState.shortenedNames > 0) {
        CCADString shortened;
        shortened.Format("%d %s alla lunghezza che il programma ammette.", runState.shortenedNames,
                         runState.shortenedNames == 1 ? "nome accorciato" : "nomi accorciati");
        if (!nesting.IsEmpty()) nesting.Append("\n");
        nesting.Append(shortened.Text());
    }
    if (kinds.count == 0) return nesting;
    // One sentence: what was left out, then "count kind" per kind in list order, the last one
    // joined with "e".
    text.Append(import ? "Alcuni elementi del file DXF non sono stati importati: "
                       : "Esportazione DXF incompleta: ");
    for (int32_t i = 0; i < kinds.count; ++i) {
        if (i > 0) text.Append(i + 1 == kinds.count ? " e " : ", ");
        char count[16];
        std::snprintf(count, sizeof count, "%d ", runState.unsupportedCounts[i]);
        text.Append(count);
        text.Append(runState.unsupportedCounts[i] == 1 ? SingularLabel(kinds[i].Text()) : kinds[i].Text());
    }
    text.Append(".");
    if (!nesting.IsEmpty()) {
        text.Append("\n");
        text.Append(nesting.Text());
    }
    return text;
}

void ShowUnsupportedWarning(bool import) {
    CCADString text = UnsupportedWarningText(import);
    if (text.IsEmpty()) return;
    // The warning is for the user of the host: it goes to the host's window or nowhere. Without
    // a live link the plug-in's own message box layer would only write it to the console.
    const auto* link = static_cast<const platform::WindowLink*>(runState.messageWindow);
    if (link == nullptr || link->magic != platform::kWindowLinkMagic || link->messageBox == nullptr) return;
    std::string utf8 = platform::Utf16ToUtf8(platform::AnsiToUtf16(text.Text()));
    platform::MessageBoxRequest request{utf8, "Attenzione", platform::MessageButtons::Ok,
                                        platform::MessageIcon::Exclamation, runState.messageWindow};
    platform::ShowOwnedMessageBox(runState.messageWindow, request);
}
