// CHECK_FILENAMES and DUPLICATE_FILE_ERROR: equal file names of one kind among the waterbodies,
// the branches and the tributaries of the control file.
#include "preprocessor/checks/file_duplicates.hpp"

#include <initializer_list>
#include <string>

#include "preprocessor/state/findings.hpp"

namespace pre {

namespace {

constexpr std::string_view kDuplicate = "Duplicate file name in control file for file ";

// Reports name(x) when object y names the same file of this kind as object x.
void compare(PreState& s, const NArr1& names, int x, int y) {
    if (names(y) == names(x)) DUPLICATE_FILE_ERROR(s, ERROR_UNIT, names(x));
}

void compare_kinds(PreState& s, std::initializer_list<const NArr1*> kinds, int x, int y) {
    for (const NArr1* names : kinds) compare(s, *names, x, y);
}

// Every other object y = 1 .. n of the class of x, in index order (x itself skipped): a pair of
// equal names is thereby reported once from each side.
template <class F>
void each_other(int x, int n, F&& body) {
    for (int y = 1; y <= n; ++y)
        if (y != x) body(y);
}

// The waterbody that holds branch jb (0 when none does).
int waterbody_of(const PreState& s, int jb) {
    for (int jw = 1; jw <= s.NWB; ++jw)
        if (s.BS(jw) <= jb && jb <= s.BE(jw)) return jw;
    return 0;
}

}  // namespace

void DUPLICATE_FILE_ERROR(PreState& s, int unit, const N72& name) {
    COUNT_ERROR(s);
    const std::string message = std::string(kDuplicate) + name.trimmed();
    s.units.write(unit, s.layouts.A, {message});
}

void CHECK_FILENAMES(PreState& s) {
    s.screen.write_list("Filenames");

    for (int jw = 1; jw <= s.NWB; ++jw) {
        each_other(jw, s.NWB, [&](int other) {
            compare_kinds(s, {&s.BTHFN, &s.METFN, &s.SNPFN, &s.PRFFN, &s.SPRFN, &s.VPLFN, &s.CPLFN, &s.FLXFN}, jw,
                          other);
        });
    }

    // Only the switches of the branch doing the comparing decide.
    for (int jb = 1; jb <= s.NBR; ++jb) {
        const int jw = waterbody_of(s, jb);
        const bool precipitation = jw > 0 && s.PRECIPITATION(jw);
        each_other(jb, s.NBR, [&](int other) {
            if (s.UP_FLOW(jb)) compare_kinds(s, {&s.QINFN, &s.TINFN}, jb, other);
            if (s.DN_FLOW(jb)) compare(s, s.QOTFN, jb, other);
            if (s.DIST_TRIB(jb)) compare_kinds(s, {&s.QDTFN, &s.TDTFN}, jb, other);
            if (s.UH_EXTERNAL(jb)) compare_kinds(s, {&s.EUHFN, &s.TUHFN}, jb, other);
            if (s.DH_EXTERNAL(jb)) compare_kinds(s, {&s.EDHFN, &s.TDHFN}, jb, other);
            if (precipitation) compare_kinds(s, {&s.PREFN, &s.TPRFN}, jb, other);
            if (s.CONSTITUENTS) {
                if (s.UP_FLOW(jb)) compare(s, s.CINFN, jb, other);
                if (s.DIST_TRIB(jb)) compare(s, s.CDTFN, jb, other);
                if (s.UH_EXTERNAL(jb)) compare(s, s.CUHFN, jb, other);
                if (s.DH_EXTERNAL(jb)) compare(s, s.CDHFN, jb, other);
                if (precipitation) compare(s, s.CPRFN, jb, other);
            }
        });
    }

    for (int jt = 1; jt <= s.NTR; ++jt) {
        each_other(jt, s.NTR, [&](int other) {
            compare_kinds(s, {&s.QTRFN, &s.TTRFN}, jt, other);
            if (s.CONSTITUENTS) compare(s, s.CTRFN, jt, other);
        });
    }
}

}  // namespace pre
