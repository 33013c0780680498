// The drawing view of the program's module windows: the view of cad/views with the File menu's
// plug-in commands. Exports write the selection into a "~CIF" exchange file in the user's
// temporary folder, which the plug-in converts into the chosen file; imports have the plug-in
// convert the chosen file into such an exchange file, which the exchange import merges into the
// document before the user places the imported drawing.
#pragma once

#include <cstdint>

#include "cad/views/cad_view.h"

struct RecordDocumento;

// The exchange import of the engine: reads the open exchange file (an OS handle) into the
// document; error 0 when it gave exactly one root module, whose kind and code it returns.
using ExchangeFileImporter = void (*)(RecordDocumento& document, int32_t fileHandle, int32_t currentKind,
                                      int32_t& moduleKind, int32_t& moduleCode, int32_t& error);
// Installs the importer (nullptr: none, and an import ends after the plug-in's conversion).
ExchangeFileImporter SetExchangeFileImporter(ExchangeFileImporter importer);

// The message of a plug-in result (string id), 0 for success and for codes without one.
int32_t PluginResultMessage(int32_t result);

class CExchangeView : public CCADView {
  public:
    explicit CExchangeView(QWidget* parent = nullptr);

    // File > Esporta > plug-in i (command 34170 + i): the first half, up to the selection.
    void OnPluginExport(int32_t index);
    // The second half, after the engine wrote the selection.
    void ExportToPlugin() override;
    // File > Importa > plug-in i (command 34150 + i).
    void OnPluginImport(int32_t index);

  private:
    // A new empty "~CIF" file in the user's temporary folder; false when none can be made.
    bool MakeExchangeFileName();
};
