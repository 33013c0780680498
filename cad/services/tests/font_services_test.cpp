/*
 * Checks the engine's font wrappers against direct platform calls, and the hook behind the message
 * peek. The fixture selects one font into a raster context; each sample character's outline and
 * ABC widths are then fetched through the wrapper and through the platform's A or W form, and must
 * agree. The peek test installs a stub that records its arguments in a global, then puts the
 * former hook back.
 */
#include <gtest/gtest.h>

#include <vector>

#include "cad/services/font_services.h"
#include "cad/services/message_peek.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/gdi_font.h"

namespace font_services_test {

namespace {

// A context with a 200-pixel font made through the engine's wrapper.
class EngineFont : public ::testing::Test {
  protected:
    void SetUp() override {
        dc = CreateRasterDC(50, 50);
        font = CADCreateFont(200, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, OUT_TT_ONLY_PRECIS, 0, 0, 0,
                             u"Arial");
        // A fatal failure here skips the test body, so no test compares glyphs of whatever font
        // the context starts with.
        ASSERT_NE(font, 0u);
        SelectObject(dc, font);
    }
    void TearDown() override {
        // The context goes first, because a font should not be deleted while it is still selected
        // into one.
        DeleteDC(dc);
        DeleteObject(font);
    }
    // The outline through the engine's wrapper, or through the platform's A or W form.
    enum class Via { Engine, Ansi, Wide };
    // Expects size to be the exact byte count, as reported by an earlier call without a buffer;
    // any other count written fails the test.
    std::vector<uint8_t> Outline(DWORD size, Via via, UINT ch) {
        std::vector<uint8_t> buffer(size);
        GLYPHMETRICS gm{};
        DWORD written = 0;
        switch (via) {
        case Via::Engine:
            written = CADGetGlyphOutline(dc, static_cast<char16_t>(ch), GGO_NATIVE, &gm, size, buffer.data(),
                                         nullptr);
            break;
        case Via::Ansi:
            written = GetGlyphOutlineA(dc, ch, GGO_NATIVE, &gm, size, buffer.data(), nullptr);
            break;
        case Via::Wide:
            written = GetGlyphOutlineW(dc, ch, GGO_NATIVE, &gm, size, buffer.data(), nullptr);
            break;
        }
        EXPECT_EQ(written, size);
        return buffer;
    }

    HDC dc = 0;
    HFONT font = 0;
};

// Characters of the code page reach the font as their Windows-1252 codes; the others as
// themselves, never as the "?" the code page would give them.
TEST_F(EngineFont, CharactersReachTheFontAsTheirWindows1252CodesOrAsThemselves) {
    // For example, U+20AC is 0x80 in Windows-1252 and must match the A form, while U+03A9 has no
    // code there and must match the W form under its own value.
    struct Case {
        char16_t engine;
        UINT code;
        Via via;
    };
    for (const Case& c :
         {Case{u'A', 'A', Via::Ansi}, Case{u'\u20AC', 0x80, Via::Ansi}, Case{u'\u00E8', 0xE8, Via::Ansi},
          Case{u'?', '?', Via::Ansi}, Case{u'\u03A9', 0x3A9, Via::Wide}, Case{u'\u03B4', 0x3B4, Via::Wide},
          Case{u'\u6771', 0x6771, Via::Wide}}) {
        SCOPED_TRACE(int(c.engine));
        GLYPHMETRICS viaEngine{}, viaPlatform{};
        // A size of 0 with no buffer asks only how many bytes the outline needs.
        const DWORD size = CADGetGlyphOutline(dc, c.engine, GGO_NATIVE, &viaEngine, 0, nullptr, nullptr);
        ASSERT_EQ(size, c.via == Via::Ansi
                            ? GetGlyphOutlineA(dc, c.code, GGO_NATIVE, &viaPlatform, 0, nullptr, nullptr)
                            : GetGlyphOutlineW(dc, c.code, GGO_NATIVE, &viaPlatform, 0, nullptr, nullptr));
        // Two empty outlines would compare equal and prove nothing.
        ASSERT_GT(size, 0u);
        EXPECT_EQ(Outline(size, Via::Engine, c.engine), Outline(size, c.via, c.code));
        if (c.via == Via::Wide) {
            // A different size already proves a different glyph. The bytes are compared only when
            // the sizes are equal, since Outline expects exactly the size it is given.
            const DWORD question = GetGlyphOutlineA(dc, '?', GGO_NATIVE, &viaPlatform, 0, nullptr, nullptr);
            EXPECT_TRUE(question != size ||
                        Outline(size, Via::Engine, c.engine) != Outline(size, Via::Ansi, '?'))
                << "drawn as a question mark";
        }

        ABC engineAbc{}, platformAbc{};
        // First and last are the same character, so a single ABC is filled.
        ASSERT_TRUE(CADGetCharABCWidths(dc, c.engine, c.engine, &engineAbc));
        ASSERT_TRUE(c.via == Via::Ansi ? GetCharABCWidthsA(dc, c.code, c.code, &platformAbc)
                                       : GetCharABCWidthsW(dc, c.code, c.code, &platformAbc));
        EXPECT_EQ(engineAbc.abcA, platformAbc.abcA);
        EXPECT_EQ(engineAbc.abcB, platformAbc.abcB);
        EXPECT_EQ(engineAbc.abcC, platformAbc.abcC);
    }
}

TEST_F(EngineFont, FailuresComeBackUnchanged) {
    GLYPHMETRICS gm{};
    // Handle 0 is no context, so the platform call fails and its own error value has to come
    // through the wrapper.
    EXPECT_EQ(CADGetGlyphOutline(0, u'A', GGO_NATIVE, &gm, 0, nullptr, nullptr), GDI_ERROR);
    ABC abc{};
    EXPECT_FALSE(CADGetCharABCWidths(0, u'A', u'A', &abc));
}

TEST(CADCreateFont, ReadsAtMostSixtyFourCharactersOfAnUnterminatedName) {
    // The engine's face name field is 64 characters and need not end with a NUL.
    char16_t name[64];
    for (char16_t& c : name)
        c = u'x';
    const HFONT font = CADCreateFont(20, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, name);
    EXPECT_NE(font, 0u);
    DeleteObject(font);
    // A null name must still give a font.
    const HFONT none = CADCreateFont(20, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, nullptr);
    EXPECT_NE(none, 0u);
    DeleteObject(none);
}

struct PeekCall {
    uintptr_t window;
    uint32_t filterMin;
    uint32_t filterMax;
    uint32_t remove;
};
// The hook is a plain function pointer and carries no state of its own, so the stub leaves its
// arguments here for the test to read.
PeekCall g_lastPeek{};

int32_t MouseMoveWaiting(void* message, uintptr_t window, uint32_t filterMin, uint32_t filterMax,
                         uint32_t removeFlags) {
    g_lastPeek = PeekCall{window, filterMin, filterMax, removeFlags};
    *static_cast<uint32_t*>(message) = 0x0200;
    return 1;
}

TEST(CADPeekMessage, AnswersNoMessageUntilAHookIsInstalled) {
    uint32_t message = 0;
    EXPECT_EQ(CADPeekMessage(&message, 7, 0x0200, 0x0200, 0), 0);
    const CADPeekMessageHook previous = SetCADPeekMessageHook(MouseMoveWaiting);
    // The upper filter now differs from the lower one, so swapped filter arguments would be
    // noticed in the recorded call.
    EXPECT_EQ(CADPeekMessage(&message, 7, 0x0200, 0x0201, 0), 1);
    EXPECT_EQ(message, 0x0200u);
    EXPECT_EQ(g_lastPeek.window, 7u);
    EXPECT_EQ(g_lastPeek.filterMin, 0x0200u);
    EXPECT_EQ(g_lastPeek.filterMax, 0x0201u);
    // Putting the former hook back keeps the stub from answering in later tests, and the last peek
    // shows that it is gone.
    EXPECT_EQ(SetCADPeekMessageHook(previous), MouseMoveWaiting);
    EXPECT_EQ(CADPeekMessage(&message, 7, 0, 0, 0), 0);
}

} // namespace

} // namespace font_services_test
