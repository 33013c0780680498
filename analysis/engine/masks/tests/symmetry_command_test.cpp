/*
 * Checks the command that completes a symmetric shape inside a mask's value buffer: the filled
 * rows are mirrored into the empty ones after them. Only the vertex and tendon masks allow it.
 */
#include "analysis/engine/masks/symmetry_command.h"

#include <gtest/gtest.h>

#include "analysis/engine/masks/mask_descriptor.h"
#include "analysis/engine/store/bar_layouts.h"
#include "analysis/engine/store/tests/engine_fixture.h"

namespace symmetry_command_test {

namespace {

class SymmetryCommand : public pxrtest::EngineTest {};

// The vertex copies run in reverse order, so the outline continues round: row 3 mirrors row 2 and
// row 4 mirrors row 1. For tendons the first column changes sign and the fifth is copied as it is.
TEST_F(SymmetryCommand, MirrorsTheRowsOfTheVertexAndTendonMasks) {
    MaskDescriptor descriptor{};
    double vertices[4][2] = {{1, 1}, {2, 0}, {0, 0}, {0, 0}};
    descriptor.maskId = kMaskDbVertices;
    descriptor.rows = 4;
    SetMaskValues(descriptor, vertices);
    InputSimmetria(descriptor, kMirrorAboutX);
    EXPECT_EQ(vertices[2][1], -0.0);
    EXPECT_EQ(vertices[3][0], 1.0);
    EXPECT_EQ(vertices[3][1], -1.0);

    double tendons[2][5] = {{1, 2, 3, 4, 5}, {}};
    descriptor.maskId = kMaskDbTendons;
    descriptor.rows = 2;
    SetMaskValues(descriptor, tendons);
    InputSimmetria(descriptor, kMirrorAboutY);
    EXPECT_EQ(tendons[1][0], -1.0);
    EXPECT_EQ(tendons[1][4], 5.0);
    EXPECT_TRUE(boxes.empty());
}

// The second row must survive and exactly one message box appear.
TEST_F(SymmetryCommand, OnAnyOtherMaskShowsAMessageAndChangesNothing) {
    MaskDescriptor descriptor{};
    double rows[2][2] = {{1, 1}, {5, 5}};
    descriptor.maskId = 10171;
    descriptor.rows = 2;
    SetMaskValues(descriptor, rows);
    InputSimmetria(descriptor, kMirrorAboutX);
    EXPECT_EQ(rows[1][0], 5.0);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Simmetria richiesta non ammessa");
}

} // namespace

} // namespace symmetry_command_test
