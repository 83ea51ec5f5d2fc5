// LU factorisation with scaled partial pivoting and the substitutions.
#include "model/structures/lu_solution.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace {

using y4::LUBKSB;
using y4::LUDCMP;

// A column-major matrix of ldim rows and n columns, the spare rows filled with NaN so any read
// or write outside the leading n by n block shows.
struct Matrix {
    int n, ldim;
    std::vector<float> m;
    Matrix(int n_, int ldim_, const std::vector<std::vector<float>>& rows)
        : n(n_), ldim(ldim_),
          m(static_cast<std::size_t>(ldim_) * ldim_, std::numeric_limits<float>::quiet_NaN()) {
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j) at(i, j) = rows[i][j];
    }
    float& at(int i, int j) { return m[i + static_cast<std::size_t>(j) * ldim]; }
};

std::vector<float> times(const std::vector<std::vector<float>>& rows, const std::vector<double>& x) {
    std::vector<float> b;
    for (const auto& row : rows) {
        double s = 0.0;
        for (std::size_t j = 0; j < row.size(); ++j) s += row[j] * x[j];
        b.push_back(static_cast<float>(s));
    }
    return b;
}

// The culvert's system: momentum rows at the odd (velocity) nodes with neighbours i-2..i+1,
// continuity rows at the even (depth) nodes with neighbours j-2..j+2.
std::vector<std::vector<float>> culvert_rows() {
    std::vector<std::vector<float>> r(7, std::vector<float>(7, 0.0f));
    const float GC = 1.62f, CV = 0.17f, FN = 0.03f;
    const float DH[7] = {0, 0.42f, 0, 0.55f, 0, 0.61f, 0};
    const float VXM = 1.1f, rr = 0.3f;
    for (int i = 1; i <= 7; i += 2) {
        if (i > 1) r[i - 1][i - 3] = -CV, r[i - 1][i - 2] = -GC;
        r[i - 1][i - 1] = 1.0f + FN + CV;
        if (i < 7) r[i - 1][i] = GC;
    }
    for (int j = 2; j <= 6; j += 2) {
        if (j > 2) r[j - 1][j - 3] = -0.5f * 0.55f * rr * VXM;
        r[j - 1][j - 2] = -0.55f * rr * DH[j - 1];
        r[j - 1][j - 1] = 1.0f;
        r[j - 1][j] = 0.55f * rr * DH[j - 1];
        if (j < 6) r[j - 1][j + 1] = 0.5f * 0.55f * rr * VXM;
    }
    return r;
}

TEST(LuSolution, SolvesSystemsToRoundOff) {
    struct Case {
        std::string name;
        int ldim;
        std::vector<std::vector<float>> rows;
        std::vector<int> piv;  // expected interchanges, when the case pins them
        float par;
    };
    const std::vector<Case> cases = {
        {"swap", 2, {{0, 1}, {1, 0}}, {2, 2}, -1.0f},
        {"identity", 3, {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {1, 2, 3}, 1.0f},
        // Equal scaled magnitudes in the first column: the later row is the pivot.
        {"tie", 2, {{2, 1}, {4, 3}}, {2, 2}, -1.0f},
        // Row scaling picks row 2, though row 1 holds the largest entry of the column.
        {"scaled", 3, {{10, 1e4f, 0}, {2, 0.5f, 1}, {1, 3, 9}}, {2, 2, 3}, -1.0f},
        {"dense", 4, {{2, -1, 0.5f, 3}, {-4, 2.5f, 1, -1}, {1, 7, -2, 0.5f}, {3, 0.2f, 6, -5}}, {}, 0},
        {"culvert", 19, culvert_rows(), {}, 0},
        {"culvert in its own size", 7, culvert_rows(), {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int n = static_cast<int>(c.rows.size());
        Matrix a(n, c.ldim, c.rows);
        std::vector<int> piv(n, -1);
        float par = 0.0f;
        LUDCMP(a.m.data(), n, c.ldim, piv.data(), par);
        if (!c.piv.empty()) {
            EXPECT_EQ(piv, c.piv);
            EXPECT_EQ(par, c.par);
        }
        for (int i = 0; i < c.ldim; ++i)
            for (int j = 0; j < c.ldim; ++j)
                if (i >= n || j >= n) {
                    ASSERT_TRUE(std::isnan(a.at(i, j))) << i << "," << j;
                }
        const std::vector<float> factors = a.m;

        // Two right-hand sides on the same factors.
        for (const double scale : {1.0, -250.0}) {
            std::vector<double> x;
            for (int k = 0; k < n; ++k) x.push_back(scale * (0.5 + k) * (k % 2 ? -1 : 1));
            std::vector<float> b = times(c.rows, x);
            LUBKSB(a.m.data(), n, c.ldim, piv.data(), b.data());
            for (int k = 0; k < n; ++k) EXPECT_NEAR(b[k], x[k], 2e-6 * std::fabs(scale) * n) << k;
        }
        EXPECT_EQ(std::memcmp(a.m.data(), factors.data(), factors.size() * sizeof(float)), 0);
    }
}

TEST(LuSolution, PermutationAndIdentityAreExact) {
    Matrix swap(2, 2, {{0, 1}, {1, 0}});
    int piv[2];
    float par;
    LUDCMP(swap.m.data(), 2, 2, piv, par);
    float b[2] = {3, 4};
    LUBKSB(swap.m.data(), 2, 2, piv, b);
    EXPECT_EQ(b[0], 4.0f);
    EXPECT_EQ(b[1], 3.0f);

    Matrix id(3, 3, {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}});
    int piv3[3];
    LUDCMP(id.m.data(), 3, 3, piv3, par);
    float v[3] = {0, -2.5f, 7};
    LUBKSB(id.m.data(), 3, 3, piv3, v);
    EXPECT_EQ(v[0], 0.0f);
    EXPECT_EQ(v[1], -2.5f);
    EXPECT_EQ(v[2], 7.0f);
}

TEST(LuSolution, SingularMatrixIsFactoredWithATinyPivot) {
    // A zero column: every candidate ties at zero, the last row is taken and the zero pivot
    // becomes 1.0E-20; nothing is reported and the solution comes out very large.
    Matrix a(2, 2, {{1, 0}, {2, 0}});
    int piv[2];
    float par;
    LUDCMP(a.m.data(), 2, 2, piv, par);
    EXPECT_EQ(piv[0], 2);
    EXPECT_EQ(piv[1], 2);
    EXPECT_EQ(par, -1.0f);
    EXPECT_EQ(a.at(1, 1), 1.0e-20f);
    float b[2] = {1, 1};
    LUBKSB(a.m.data(), 2, 2, piv, b);
    EXPECT_GT(std::fabs(b[1]), 1.0e15f);

    // A row of zeros: the interchanges stay inside the matrix and the factors are numbers.
    Matrix z(3, 3, {{1, 2, 3}, {0, 0, 0}, {4, 5, 7}});
    int pz[3];
    LUDCMP(z.m.data(), 3, 3, pz, par);
    for (int k = 0; k < 3; ++k) {
        EXPECT_GE(pz[k], k + 1);
        EXPECT_LE(pz[k], 3);
    }
    for (float f : z.m) EXPECT_TRUE(std::isfinite(f));
    EXPECT_EQ(z.at(2, 2), 1.0e-20f);
}

}  // namespace
