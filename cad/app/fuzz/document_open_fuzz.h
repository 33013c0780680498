// The body of the fuzzer of File > Apri: any bytes are opened as a document by the running program
// the way File > Apri opens one, its module windows restored from the file's window list, and the
// document is closed again. Shared with the test that replays the inputs kept from fuzzing.
#pragma once

#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "cad/app/cad_app.h"
#include "cad/app/cad_doc.h"
#include "cad/engine/database/file_header.h"
#include "cad/engine/database/fuzz/fuzz_file.h"
#include "cad/shell/unit_records.h"

namespace openfuzz {

// Opens the bytes (as they came and resealed) at path, a file of the program's own folder, in the
// started program app, then closes the document; every message box is answered OK.
inline void OpenAnyDocument(CCADApp& app, const QString& path, const uint8_t* data, size_t size) {
    fuzzfile::SilentMessages silent;
    // A document read whole makes its units the program's: keep them from one input to the next.
    const CurrentUnits units = ApplicationUnits();
    for (const std::vector<uint8_t>& bytes : fuzzfile::AsReadAndResealed(data, size, kSizeCodiciFile1)) {
        {
            QFile file(path);
            if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) break;
            file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size()));
        }
        app.OpenDocumentFile(path);
        QCoreApplication::sendPostedEvents();
        app.RunIdle();
        // Closed without the question of an unsaved document.
        if (app.m_pCurrentDoc) app.m_pCurrentDoc->SetModifiedFlag(FALSE);
        app.OnFileNew();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    ApplicationUnits() = units;
}

} // namespace openfuzz
