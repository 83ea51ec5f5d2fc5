// Arrays: 1-based indexing, storage order, zero fill, views sharing storage, checked indices.
#include <gtest/gtest.h>

#include "runtime/array.hpp"
#include "runtime/text.hpp"

TEST(Array, OneBasedFirstSubscriptFastestZeroFilled) {
    rt::Array3<float> a(3, 2, 4);
    ASSERT_EQ(a.size(), 24u);
    for (float v : a) EXPECT_EQ(v, 0.0f);
    a(2, 1, 1) = 1.0f;
    a(1, 2, 1) = 2.0f;
    a(1, 1, 2) = 3.0f;
    a(3, 2, 4) = 4.0f;
    // Element (i, j, k) lies at offset (i-1) + 3(j-1) + 6(k-1), so a(3, 2, 4) is at 2 + 3 + 18 =
    // 23, the last of 24.
    EXPECT_EQ(a.data()[1], 1.0f);
    EXPECT_EQ(a.data()[3], 2.0f);
    EXPECT_EQ(a.data()[6], 3.0f);
    EXPECT_EQ(a.data()[23], 4.0f);

    rt::Array1<rt::Keyword> k(2);
    EXPECT_TRUE(k(1).blank());
    // A negative extent becomes 0, so the size is 0 and not -15.
    rt::Array2<int> none(-3, 5);
    EXPECT_EQ(none.extent1(), 0);
    EXPECT_EQ(none.size(), 0u);
}

TEST(Array, ViewsShareStorageAndRepoint) {
    rt::Array3<double> a(2, 3, 4);
    rt::View2<double> v = a.plane(2);
    v(2, 3) = 5.0;
    EXPECT_EQ(a(2, 3, 2), 5.0);
    v = a.plane(4);  // re-pointed, not copied
    v(1, 1) = 7.0;
    EXPECT_EQ(a(1, 1, 4), 7.0);
    EXPECT_EQ(a(2, 3, 2), 5.0);

    rt::View3<double> mid = a.planes(2, 2);  // planes 2..3 as 1..2
    EXPECT_EQ(mid.extent3(), 2);
    EXPECT_EQ(mid(2, 3, 1), 5.0);
    // Subscript 2 of the view is plane 2 + 2 - 1 = 3 of the array.
    mid(1, 2, 2) = 9.0;
    EXPECT_EQ(a(1, 2, 3), 9.0);
    EXPECT_EQ(a.plane(3).column(2)(1), 9.0);

    rt::Array4<float> b(2, 2, 3, 2);
    // plane fixes the last two subscripts, block only the last, so both views reach b(2, 1, 3, 2).
    b.plane(3, 2)(2, 1) = 1.5f;
    EXPECT_EQ(b(2, 1, 3, 2), 1.5f);
    EXPECT_EQ(b.block(2)(2, 1, 3), 1.5f);
}

#ifdef TAVRIN_BOUNDS_CHECK
TEST(ArrayDeathTest, IndexOutsideExtentAborts) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    rt::Array2<float> a(3, 2);
    // The pattern is a regular expression, so the dots of the range are escaped to match
    // literally.
    EXPECT_DEATH(a(1, 3) = 1.0f, "array index 3 outside 1\\.\\.2 in dimension 2");
    EXPECT_DEATH(a(0, 1) = 1.0f, "array index 0 outside 1\\.\\.3 in dimension 1");
}
#endif
