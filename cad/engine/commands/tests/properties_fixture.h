// The properties command on a module of the modify fixture: the dialog fields filled for the
// selected objects (mode 1), edited as the dialog would, and applied through the store of the
// modify job.
#pragma once

#include <vector>

#include "cad/engine/commands/modify_script.h"
#include "cad/engine/commands/property_edits.h"
#include "cad/engine/commands/property_rows.h"
#include "cad/engine/commands/store_modified.h"
#include "cad/engine/commands/tests/modify_fixture.h"

namespace modifytest {

class PropertiesFixture : public ModifyFixture {
  protected:
    void TearDown() override {
        LiberaTabelleProprieta(record());
        ModifyFixture::TearDown();
    }
    void Open(const std::vector<int32_t>& codes) {
        Select(codes);
        record().command = kModProprieta;
        record().subCommand = kSubProprietaScelta;
        record().result = 0;
        ModificaOggettoProprieta(document, *module, record(), 1);
    }
    // The store's result: 0 applied, kRisultatoStoreRifiutato refused.
    int32_t Apply() {
        EmptyUndo();
        record().result = 0;
        ModifyObject_Store(document, *module, record());
        return record().result;
    }
    DatiProprieta& Fields() { return record().properties; }
    TabellaProprieta& Table() { return record().properties.object; }
};

} // namespace modifytest
