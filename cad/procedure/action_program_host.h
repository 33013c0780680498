// The program's side of the blocks that act outside a procedure: the current document's path, the
// user's separators, the consent dialog (asked at once in data-input runs, after the repaint for
// drawing runs), the permissions given, kept in the user's settings under the document's file, and
// programs started without a shell (QProcess, arguments split as QProcess::splitCommand splits
// them, the document's folder as working folder, or for a document never saved the folder the
// program was started in) or files handed to the desktop's program for them.
#pragma once

#include <QByteArray>
#include <QString>
#include <functional>

class QWidget;

struct ActionRequest;

struct ProcedureActionShell {
    // The current document's full path; empty for a document never saved.
    std::function<QString()> documentPath;
    // Draws the views again once the user allowed what a drawing run had to leave undone.
    std::function<void()> redrawViews;
    // The owner of the consent dialog (may answer nullptr).
    std::function<QWidget*()> dialogOwner;
    // Asks the user about what a document wants to do; the consent dialog when empty.
    std::function<bool(const ActionRequest&)> askConsent;
    // The program's printer blocks (names, settings), their replacement (false when they name no
    // usable printer) and its procedure-print flag, for the print blocks.
    std::function<void(QByteArray&, QByteArray&)> printerBlocks;
    std::function<bool(const QByteArray&, const QByteArray&)> setPrinterBlocks;
    std::function<void(bool)> setProcedurePrinting;
};

// Installs the host of the procedure tree's actions; a second call replaces the shell.
void InstallProcedureActions(ProcedureActionShell shell);
