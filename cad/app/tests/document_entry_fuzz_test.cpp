// Replays the inputs kept from the document-entry fuzzer (its seeds and finds) through its body,
// and checks that the seeds reach the merges: a fuzzer whose inputs are all refused at the
// header would test nothing behind it.
#include "cad/app/fuzz/document_entry_fuzz.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "testsupport/fuzz_inputs.h"

namespace document_entry_fuzz_test {

namespace {

TEST(DocumentEntryFuzz, KeptInputsAreReadMergedOrRefusedWithoutTheFatalPath) {
    testsupport::ReplayFuzzInputs("app/document-entries", &entryfuzz::ReadAnyDocumentEntry);
}

TEST(DocumentEntryFuzz, SeedsAreReadThroughTheEntryOfTheirKind) {
    struct Case {
        const char* name;
        int32_t kind;
    };
    const Case cases[] = {{"clipboard.grc", kFileAppunti}, {"import.grc", kFileImportazione},
                          {"template.grc", kFileTemplateDocumento}};
    const std::vector<testsupport::FuzzInput> inputs = testsupport::FuzzInputs("app/document-entries");
    fuzzfile::SilentMessages silent;
    for (const Case& c : cases) {
        const auto input = std::find_if(inputs.begin(), inputs.end(),
                                        [&](const testsupport::FuzzInput& i) { return i.name == c.name; });
        ASSERT_NE(input, inputs.end()) << c.name;
        fuzzfile::MemoryFile file(input->bytes);
        entryfuzz::InputFile() = file.handle();
        RecordDocumento document;
        CreateDocumento(document);
        int32_t failed = 1;
        entryfuzz::ReadInput(document, c.kind, failed);
        EXPECT_EQ(failed, 0) << c.name;
        TerminateDocumento(document);
        entryfuzz::InputFile() = -1;
    }
}

} // namespace

} // namespace document_entry_fuzz_test
