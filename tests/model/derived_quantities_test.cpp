// The derived quantities on the hand-built column: total phosphorus is the organic phosphorus
// and the phosphate, which holds the part sorbed on solids and iron as well; the solids add
// nothing of their own.
#include <gtest/gtest.h>

#include "kinetic_column.hpp"
#include "model/quality/derived_quantities.hpp"

namespace {

using kinetic_column::Column;

TEST(DerivedQuantities, TotalPhosphorusIsOrganicPhosphorusAndThePhosphate) {
    Column c;
    auto& s = c.s;
    s.ORGP(1) = 0.005f, s.BODP(1) = 0.004f, s.ALGP(1) = 0.01f, s.PARTP(1) = 0.25f;
    for (float ss : {0.0f, 8.0f}) {
        SCOPED_TRACE(ss);
        c.each_cell([&](int k, int i) {
            s.LDOM(k, i) = 1.0f, s.RDOM(k, i) = 2.0f, s.LPOM(k, i) = 0.5f, s.RPOM(k, i) = 0.25f;
            s.BOD(k, i, 1) = 3.0f, s.ALG(k, i, 1) = 2.0f;
            s.SS(k, i, 1) = ss;
            s.PO4(k, i) = 0.04f * static_cast<float>(k);
        });
        y4::DERIVED_QUANTITIES(s);
        c.each_cell([&](int k, int i) {
            const float organic = 3.0f * 0.005f + 3.0f * 0.004f + 0.75f * 0.005f + 2.0f * 0.01f;
            EXPECT_FLOAT_EQ(s.CDER(k, i, 11), organic) << k << "," << i;
            EXPECT_FLOAT_EQ(s.CDER(k, i, 12), organic + s.PO4(k, i)) << k << "," << i;
        });
    }
}

}  // namespace
