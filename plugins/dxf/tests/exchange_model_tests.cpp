/*
 * Tests the exchange model in memory, without files: the key list shared by its parts, style
 * lookup, the module lists, copying and the matching of block names. Keys form an ordered list in
 * which a name may occur more than once, so many checks are about position. AddObject and the
 * copies of objects and styles take their numbers from counters in runState, and tests that check
 * such numbers set the counter first.
 */
#include <gtest/gtest.h>

#include "plugins/dxf/exchange_model.h"
#include "plugins/dxf/run_state.h"

namespace exchange_model_tests {

TEST(ExchangeKeys, GetTextTakesTheNthOccurrence) {
    CCIF_Paragraph keys;
    keys.AddKey("SP", "1,a");
    keys.AddKey("C1", "255");
    keys.AddKey("SP", "2,b");
    keys.AddKey("SP", "3,c");
    // The index counts from zero among keys of the same name: the C1 in between is skipped, and 2
    // means the third SP.
    EXPECT_STREQ(keys.GetText("SP", 2).Text(), "3,c");
    EXPECT_TRUE(keys.GetText("SP", 3).IsEmpty());
    EXPECT_TRUE(keys.GetText("XX", 0).IsEmpty());
    EXPECT_EQ(keys.GetText("XX", 0).Buffer(), nullptr);
}

TEST(ExchangeKeys, KeysAreCaseSensitive) {
    CCIF_Paragraph keys;
    keys.AddKey("hc", "2.5");
    EXPECT_EQ(keys.GetReal("HC"), 0.0);
    EXPECT_EQ(keys.GetReal("hc"), 2.5);
}

TEST(ExchangeKeys, AddKeyIntChangesOnlyTheFirstOccurrence) {
    CCIF_Paragraph keys;
    keys.AddKey("HM", "1");
    keys.AddKey("HM", "2");
    // The return value is the position of the key: 0 for the first HM, which is changed in place,
    // and 2 for LM, which is missing and so added behind the two HM keys.
    EXPECT_EQ(keys.AddKeyInt("HM", 9), 0);
    EXPECT_STREQ(keys.GetText("HM", 0).Text(), "9");
    EXPECT_STREQ(keys.GetText("HM", 1).Text(), "2");
    EXPECT_EQ(keys.AddKeyInt("LM", 1), 2);
}

TEST(ExchangeKeys, RowsSplitIntoKeyAndValue) {
    CCIF_Paragraph keys;
    keys.AddKeyRow("HC");
    keys.AddKeyRow("xo 1.25");
    // The first two characters are the key, the third is dropped unseen and the rest is the value.
    // "1,0.5,0.5" thus gives the key "1," and the value ".5,0.5", having lost its "0".
    keys.AddKeyRow("1,0.5,0.5");
    keys.AddKeyRow("T");
    EXPECT_TRUE(keys.HasKey("HC"));
    EXPECT_EQ(keys.GetReal("HC"), 0.0);
    EXPECT_EQ(keys.GetReal("xo"), 1.25);
    EXPECT_STREQ(keys.GetText("1,", 0).Text(), ".5,0.5");
    EXPECT_EQ(keys.KeyAt(3), CCIF_MakeKey("T"));
    EXPECT_EQ(keys.KeyCount(), 4);
}

TEST(ExchangeKeys, NullValuesStayNull) {
    CCIF_Paragraph keys;
    keys.AddKey("NS", nullptr);
    keys.PrependKey("HO", "4");
    EXPECT_EQ(keys.KeyAt(0), CCIF_MakeKey("HO"));
    // A null value is kept apart from an empty text, also in a copy, so code that reads ValueAt
    // directly must allow for null.
    EXPECT_EQ(keys.ValueAt(1), nullptr);
    CCIF_Paragraph copy(keys);
    EXPECT_EQ(copy.ValueAt(1), nullptr);
    EXPECT_TRUE(copy.SameKeys(keys));
}

namespace {

// The module takes over the style; the pointer is returned only for comparison.
CCIF_Style* AddStyleNumbered(CCIF_Module& module, int32_t kind, int32_t serial) {
    auto* style = new CCIF_Style(kind);
    style->serial = serial;
    module.AddStyle(style);
    return style;
}

TEST(ExchangeObject, FindStyleByNumberOrInlinePart) {
    CCIF_Module module;
    CCIF_Style* colour = AddStyleNumbered(module, kStyleColor, 3);
    CCIF_Object object(kBlockLine);
    auto* inlinePart = new CCIF_SubParagraph(kSubSC);
    object.styleParts.emplace_back(inlinePart);

    // Zero selects the inline part and any other number is looked up by serial. With 5, which no
    // style has, the result is null, even though an inline part is there.
    object.AddKey("HC", "0");
    EXPECT_EQ(object.FindStyle("HC", "SC", module.styles[kStyleColor]), inlinePart);
    object.AddKeyInt("HC", 5);
    EXPECT_EQ(object.FindStyle("HC", "SC", module.styles[kStyleColor]), nullptr);
    object.AddKeyInt("HC", 3);
    EXPECT_EQ(object.FindStyle("HC", "SC", module.styles[kStyleColor]), colour);
    EXPECT_EQ(object.FindStyle("HL", "SL", module.styles[kStyleLine]), nullptr);
}

TEST(ExchangeModule, AddObjectNumbersObjectsAndPutsHoThenHmFirst) {
    runState.objectSerial = 0;
    // The number is set before AddObject, which copies it into each object and its HM key. The
    // serial counter is raised before use, so starting from 0 the objects get 1, 2 and 3.
    CCIF_Module module;
    module.number = 7;
    for (int i = 0; i < 3; ++i) {
        auto* object = new CCIF_Object(kBlockPoint);
        object->AddKey("xo", "1");
        module.AddObject(object);
    }
    const CCIF_Object& second = *module.objects[1];
    EXPECT_EQ(second.serial, 2);
    EXPECT_EQ(second.moduleNumber, 7);
    ASSERT_EQ(second.KeyCount(), 3);
    EXPECT_EQ(second.KeyAt(0), CCIF_MakeKey("HO"));
    EXPECT_STREQ(second.ValueAt(0), "2");
    EXPECT_EQ(second.KeyAt(1), CCIF_MakeKey("HM"));
    EXPECT_STREQ(second.ValueAt(1), "7");
    EXPECT_EQ(second.KeyAt(2), CCIF_MakeKey("xo"));
    EXPECT_EQ(module.objects[2]->serial, 3);
}

TEST(ExchangeObject, CopyLeavesHatchLinesOutAndTakesTheNextNumber) {
    runState.objectSerial = 10;
    CCIF_Object fill(kBlockFill);
    fill.moduleNumber = 2;
    fill.AddKey("FT", "2");
    fill.hatchLines.emplace_back(new CCIF_SubParagraph(kSubBL));
    fill.hatchLines.emplace_back(new CCIF_SubParagraph(kSubBL));
    auto* boundary = new CCIF_SubParagraph(kSubPolyline);
    boundary->AddChild(new CCIF_SubParagraph(kSubLine));
    fill.AddChild(boundary);
    fill.styleParts.emplace_back(new CCIF_SubParagraph(kSubSF));

    // The copy is deep: the boundary is a new object with a child of its own. The serial is not
    // copied but taken from the counter, 10 becoming 11.
    CCIF_Object copy(fill);
    EXPECT_TRUE(copy.hatchLines.empty());
    ASSERT_EQ(copy.geometric.size(), 1u);
    EXPECT_EQ(copy.geometric[0]->children.size(), 1u);
    EXPECT_NE(copy.geometric[0].get(), fill.geometric[0].get());
    EXPECT_EQ(copy.styleParts.size(), 1u);
    EXPECT_EQ(copy.serial, 11);
    EXPECT_EQ(copy.moduleNumber, 2);
    EXPECT_EQ(copy.kind, kBlockFill);
}

TEST(ExchangeStyle, CopyTakesTheNextStyleNumberAndClearsTheImportFields) {
    runState.styleSerial = 4;
    CCIF_Style text(kStyleText);
    text.moduleNumber = 3;
    text.mode = 8;
    text.widthFactor = 0.8;
    text.height = 2.5;
    text.useCount = 3;
    text.AddKey("NF", "Arial");
    text.parts.emplace_back(new CCIF_SubParagraph(kSubST));
    // Keys, parts, mode and module number come along. Width factor, height and use count start
    // again at zero, so a copied style counts as unused until something refers to it.
    CCIF_Style copy(text);
    EXPECT_EQ(copy.serial, 5);
    EXPECT_EQ(copy.mode, 8);
    EXPECT_EQ(copy.moduleNumber, 3);
    EXPECT_EQ(copy.widthFactor, 0.0);
    EXPECT_EQ(copy.height, 0.0);
    EXPECT_EQ(copy.useCount, 0);
    EXPECT_EQ(copy.parts.size(), 1u);
    EXPECT_STREQ(copy.GetText("NF", 0).Text(), "Arial");
}

TEST(ExchangeModule, FindLayerComparesWholeNamesExactly) {
    CCIF_Module module;
    const char* names[] = {"", "Walls", "walls"};
    for (const char* name : names) {
        auto* layer = new CCIF_Layer();
        layer->name = CCADString(name);
        module.layers.emplace_back(layer);
    }
    EXPECT_EQ(module.FindLayer(CCADString("walls")), module.layers[2].get());
    EXPECT_EQ(module.FindLayer(CCADString("Wall")), nullptr);
    // A default CCADString equals the empty name, so it finds the first layer rather than none.
    EXPECT_EQ(module.FindLayer(CCADString()), module.layers[0].get());
}

TEST(ExchangeModule, AddStyleFilesByKindAndDropsUnknownKinds) {
    CCIF_Module module;
    module.AddStyle(new CCIF_Style(kStylePoint));
    // Kinds outside the known range are accepted by the call but filed nowhere, and the total
    // below shows that they did not land in another list.
    module.AddStyle(new CCIF_Style(-1));
    module.AddStyle(new CCIF_Style(6));
    EXPECT_EQ(module.styles[kStylePoint].size(), 1u);
    size_t total = 0;
    for (const auto& list : module.styles)
        total += list.size();
    EXPECT_EQ(total, 1u);
}

TEST(ExchangeNames, BlockAndSubBlockNamesMatchAsPrefixesInTableOrder) {
    // A table name matches when the row begins with it, which is why a trailing comment does no
    // harm. "CIRCLE" also begins "CIRCLEARC", so the longer name has to be tried first.
    EXPECT_EQ(CCIF_FindBlockKind("CIRCLEARC"), kBlockCircleArc);
    EXPECT_EQ(CCIF_FindBlockKind("CIRCLE"), kBlockCircle);
    EXPECT_EQ(CCIF_FindBlockKind("ELLIPSEARC"), kBlockEllipseArc);
    EXPECT_EQ(CCIF_FindBlockKind("FILL  !!! comment"), kBlockFill);
    EXPECT_EQ(CCIF_FindBlockKind("SURFACE"), -1);
    EXPECT_EQ(CCIF_FindSubBlockKind("CircleArc"), kSubCircleArc);
    EXPECT_EQ(CCIF_FindSubBlockKind("Polyline"), kSubPolyline);
    EXPECT_EQ(CCIF_FindSubBlockKind("Polygon"), kSubPolygon);
    EXPECT_EQ(CCIF_FindSubBlockKind("Unknown"), -1);
    EXPECT_EQ(CCIF_SubParagraph(kSubLine).tag, CCIF_MakeKey("Li"));
}

} // namespace

} // namespace exchange_model_tests
