/*
 * Checks the text that EsportaFile writes for the open project. The fixture answers the file
 * dialog with the path in target, so an export runs without a user and its bytes are read back
 * from disk. Tests first fill the document block through DOC() and the component store through
 * PutBoxPacket, then export and compare. Lines, Keyword and Heads cut the text into lines and
 * block names, so that a test can look at the order of blocks apart from the numbers in their head
 * lines.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "analysis/engine/store/box_packet_store.h"
#include "analysis/engine/store/component_records.h"
#include "analysis/engine/store/fds_export.h"
#include "analysis/engine/store/project_record.h"
#include "engine_fixture.h"
#include "testsupport/fatal_recorder.h"

namespace fds_export_test {

namespace {

// The lines of an FdS text, without their CR LF; every line must have one.
std::vector<std::string> Lines(const std::string& bytes) {
    std::vector<std::string> lines;
    size_t at = 0;
    while (at < bytes.size()) {
        // An empty line is kept as an empty string, since Heads finds the start of a block by it.
        // A remainder without CR LF is reported and dropped, which also ends the loop.
        const size_t end = bytes.find("\r\n", at);
        EXPECT_NE(end, std::string::npos) << "a line without CR LF";
        if (end == std::string::npos) break;
        lines.push_back(bytes.substr(at, end - at));
        at = end + 2;
    }
    return lines;
}

// The keyword of a head line: cut at "!!!" and at "[§", trailing blanks dropped.
std::string Keyword(std::string line) {
    // When a mark is missing, find gives npos and substr keeps the whole line, so body lines pass
    // through as well. The section sign is the single byte A7 here, as in the exported text.
    line = line.substr(0, line.find("!!!"));
    line = line.substr(0, line.find("[\xA7"));
    while (!line.empty() && line.back() == ' ')
        line.pop_back();
    return line;
}

class FdsExport : public pxrtest::EngineTest {
  protected:
    void SetUp() override {
        pxrtest::EngineTest::SetUp();
        target = Path("Progetto.FdS");
        // The lambda reads target at each call, so a test may point the next export elsewhere by
        // assigning it. Returning true stands for a user who confirmed the dialog.
        previous_ =
            pxr::shell::SetFileDialogHook([this](const pxr::shell::FileDialogRequest& r, std::string& p) {
                dialogs.push_back(r);
                p = target;
                return true;
            });
    }
    void TearDown() override {
        pxr::shell::SetFileDialogHook(previous_);
        pxrtest::EngineTest::TearDown();
    }

    // Reads target whether or not the export wrote it. After a refusal the result is therefore
    // what the file held before.
    std::string Export() {
        CommandResult result{};
        EsportaFile(1, result);
        return pxrtest::ReadBytes(target);
    }

    // The keywords of the head lines (the lines after an empty line, and the first).
    static std::vector<std::string> Heads(const std::vector<std::string>& lines) {
        // Relies on empty lines standing only between blocks; one inside a body would make the
        // line after it count as a head.
        std::vector<std::string> heads;
        for (size_t i = 0; i < lines.size(); ++i)
            if (i == 0 || lines[i - 1].empty()) heads.push_back(Keyword(lines[i]));
        return heads;
    }

    // Stores a rectangular concrete section of 0.3 by 0.5 under the given code. The description is
    // copied without a closing zero into the zeroed record, two bytes for each character, and has
    // to fit its field of 64.
    void AddSection(int32_t code, const std::u16string& description) {
        SezGeoRecord record{};
        record.materialKind = 1;
        record.element.shapeType = 1002;
        const double dimensions[4] = {0.3, 0.5, 0.05, 0.05};
        std::memcpy(record.element.dimensions, dimensions, sizeof dimensions);
        record.element.dimensionCount = 4;
        std::memcpy(record.element.description, description.data(), description.size() * 2);
        PutBoxPacket(&record, sizeof record, 0, code, 1);
    }

    static void SetName(const std::u16string& name) {
        std::memset(DOC().documentName, 0, sizeof DOC().documentName);
        std::memcpy(DOC().documentName, name.data(), name.size() * 2);
    }

    std::string target;
    std::vector<pxr::shell::FileDialogRequest> dialogs;

  private:
    pxr::shell::FileDialogHook previous_;
};

TEST_F(FdsExport, AnEmptyProjectWritesTheBlocksThatAreAlwaysThere) {
    const std::string bytes = Export();
    // The 18 bytes are the two section signs, the 14 characters of "_First_Block__" and the two
    // that open the size field.
    ASSERT_GE(bytes.size(), 18u);
    EXPECT_EQ(bytes.substr(0, 18), "\xA7\xA7_First_Block__[\xA7");
    const std::vector<std::string> lines = Lines(bytes);
    EXPECT_EQ(Heads(lines),
              (std::vector<std::string>{"\xA7\xA7_First_Block__", "\xA7\xA7 PXR_Impostazioni",
                                        "\xA7\xA7 PXR_OpzioniDiCalcolo", "\xA7\xA7 PXR_FrontieraTermica",
                                        "\xA7\xA7 PXR_ParametriTermiciFrontiera", "\xA7\xA7_Last_Block__"}));
    // The boundary block counts no edge and lists none.
    const auto boundary = std::find_if(lines.begin(), lines.end(), [](const std::string& l) {
        return Keyword(l) == "\xA7\xA7 PXR_FrontieraTermica";
    });
    ASSERT_NE(boundary, lines.end());
    EXPECT_EQ(*(boundary + 1), "0 !!! Numero spigoli");
    EXPECT_EQ(*(boundary + 2), "\xA7\xA7_End_Block");
    // The options carry the stored law codes.
    EXPECT_NE(bytes.find("\r\n104 !!! Tipo curva calcestruzzo"), std::string::npos);
}

TEST_F(FdsExport, HeadLinesKeepTheirWidthAndGiveTheBodySizeAndBlockNumber) {
    SetName(u"Trave");
    AddSection(1001, u"base");
    const std::string bytes = Export();
    const std::vector<std::string> lines = Lines(bytes);
    int32_t block = 0;
    size_t at = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
        const size_t start = at;
        // From here on, at is the offset just after the line's CR LF. It has to advance for body
        // lines too, before they are skipped, or the body sizes would be measured from the wrong
        // place.
        at += lines[i].size() + 2;
        if (!(i == 0 || lines[i - 1].empty())) continue;
        ++block;
        const std::string& head = lines[i];
        EXPECT_NE(head.find("!!! Blocco " + std::to_string(block)), std::string::npos) << head;
        const size_t open = head.find("[\xA7");
        const size_t close = head.find(']', open);
        ASSERT_NE(open, std::string::npos);
        const size_t body = std::stoul(head.substr(open + 2, close - open - 2));
        // The search starts at the head line rather than after it, so a block with an empty body
        // is found through the CR LF of the head itself. Then end + 2 equals at and the size is 0.
        const size_t end = bytes.find("\r\n\xA7\xA7_End_Block\r\n", start);
        EXPECT_EQ(body, end + 2 - at) << head;
        // The line is as wide as its head text with the placeholder, plus 30.
        const std::string keyword = Keyword(head);
        // The line has the same width however many digits the size takes. The keyword of
        // PXR_Impostazioni has 19 bytes, the placeholder text 8, so the line has 19 + 8 + 30 = 57.
        // The first and last blocks have no blank before the bracket, hence one less.
        EXPECT_EQ(head.size(), keyword.size() + std::string(" [\xA7[\xA7I]]").size() + 30 -
                                   (keyword.find("_Block") != std::string::npos ? 1 : 0))
            << head;
    }
    // first, title, settings, options, geometry, boundary, its parameters, the three material
    // blocks of a concrete section, last
    EXPECT_EQ(block, 11);
    EXPECT_NE(bytes.find("\r\nTrave\r\n"), std::string::npos);
    EXPECT_NE(bytes.find("\r\nSezioneRettangolareSimmetriaY\r\n0.3,0.5,0.05,0.05\r\n"), std::string::npos)
        << bytes;
}

TEST_F(FdsExport, ARepeatedExportIsIdenticalAndCutsALongerFormerText) {
    for (int32_t code = 1001; code <= 1005; ++code)
        AddSection(code, u"sezione");
    const std::string longer = Export();
    // Four of the five sections go, so the second text is shorter than the file it replaces. Had
    // the old tail stayed behind, the last head or the comparison with the third export would show
    // it.
    for (int32_t code = 1002; code <= 1005; ++code)
        BoxPacketDelete(code);
    const std::string first = Export();
    EXPECT_LT(first.size(), longer.size());
    EXPECT_EQ(Export(), first);
    EXPECT_EQ(Heads(Lines(first)).back(), "\xA7\xA7_Last_Block__");
}

TEST_F(FdsExport, DescriptionsAndBoundaryEdgesAreWrittenSoThatTheyReadBack) {
    SetName(u"Trave!!!bordo");
    // The description fills all 64 characters. A "!!!" inside it would read as the start of the
    // line's remark, so a blank is put in, which makes 65; the cut to 63 then leaves 19 of the 21
    // letters b.
    AddSection(1001, std::u16string(40, u'a') + u"!!!" + std::u16string(21, u'b'));
    const int32_t edges[4] = {101, 104, 7, 102};
    PutBoxPacket(edges, sizeof edges, 5, 4001, 0); // five counted, four stored
    const std::vector<std::string> lines = Lines(Export());
    const auto description = std::find_if(lines.begin(), lines.end(), [](const std::string& l) {
        return l.find("Descrizione sezione") != std::string::npos;
    });
    ASSERT_NE(description, lines.end());
    const std::string value = description->substr(0, description->find(" !!! Descrizione"));
    EXPECT_EQ(value, std::string(40, 'a') + "!! !" + std::string(19, 'b'));
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Trave!! !bordo"), lines.end());
    const auto boundary = std::find(lines.begin(), lines.end(), "5 !!! Numero spigoli");
    ASSERT_NE(boundary, lines.end());
    // Edge kinds are written less 100: 101 gives 1, 104 gives 4 and 102 gives 2. The value 7 is no
    // edge kind and the fifth edge has no bytes in the packet, so both are written as 0.
    EXPECT_EQ(
        std::vector<std::string>(boundary + 1, boundary + 7),
        (std::vector<std::string>{"1 !!! Fronte caldo", "4 !!! 2\xB0 fronte caldo", "0 !!! Fronte caldo",
                                  "2 !!! Fronte freddo", "0 !!! Fronte caldo", "\xA7\xA7_End_Block"}));
}

TEST_F(FdsExport, TargetsThatCannotTakeTheExportAreLeftAlone) {
    target = Path("Manca/Progetto.FdS");
    Export();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].text.find("Cartella non accessibile"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(target));

    // An existing file that is not an exchange text must keep its bytes, and the user is told that
    // it is incompatible.
    target = Path("Documento.pxr");
    pxrtest::WriteBytes(target, "not an exchange file");
    boxes.clear();
    EXPECT_EQ(Export(), "not an exchange file");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].text.find("incompatibile"), std::string::npos);

    boxes.clear();
    CommandResult result{};
    // Called directly because Export passes 1; the value 2 ends in a box saying that the function
    // is not enabled.
    EsportaFile(2, result);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].text.find("Funzione non abilitata"), std::string::npos);
}

} // namespace

} // namespace fds_export_test
