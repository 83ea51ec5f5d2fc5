// SET_UP_CHECKS: clears the work arrays, turns the control file's keywords and codes into the
// switches the checks read, builds the active-constituent lists and the structure-to-branch maps,
// checks the grid's index ranges and ends with the layer elevations (layer_elevations.cpp).
// It writes nothing to the screen; its findings are those of the grid ranges and the linkage.
#include <cstdlib>

#include "preprocessor/setup/setup_checks.hpp"

namespace pre {

namespace {

template <class... A>
void zero(A&... a) {
    (rt::fill_zero(a), ...);
}

// Everything the checks accumulate into or fill sparsely starts at zero, false or blank.
void clear_work_arrays(PreState& s) {
    zero(s.CN, s.INCN, s.TRCN, s.NACIN, s.NACDT, s.NACPR, s.NACTR, s.NACD, s.CDN, s.SS_ACTIVE_LIST,
         s.ALG_ACTIVE_LIST);
    zero(s.JBUPI, s.JBDPI, s.JBUGT, s.JBDGT, s.JBWD, s.JBTR, s.NWD_IN_BRANCH, s.NTR_IN_BRANCH,
         s.NUPI_IN_BRANCH, s.NDPI_IN_BRANCH, s.NUGT_IN_BRANCH, s.NDGT_IN_BRANCH, s.BRANCH_DONE);
    zero(s.SEDIMENT_CALC, s.VERT_PROFILE, s.LONG_PROFILE, s.ISO_TEMP, s.VERT_TEMP, s.LONG_TEMP,
         s.LONG_SEDIMENT, s.ICE_CALC, s.PRECIPITATION, s.ZERO_SLOPE);
    zero(s.UH_EXTERNAL, s.DH_EXTERNAL, s.UH_INTERNAL, s.DH_INTERNAL, s.UP_INTERNAL_FLOW, s.UP_FLOW,
         s.DN_FLOW, s.DAM_INFLOW, s.DIST_TRIB, s.ISO_CONC, s.VERT_CONC, s.LONG_CONC);
    zero(s.EL, s.KB, s.KTI, s.Z, s.ALPHA, s.KBMAX, s.CUS, s.ICETH, s.T2, s.C2, s.CD, s.TVERT, s.CVERT);
    zero(s.VOLB, s.VOLG, s.BRANCH_LENGTH, s.WB_LENGTH, s.SEG_DIST, s.BRANCH_CELLS, s.BRANCH_AREA,
         s.BRANCH_VOLUME, s.BRANCH_DEPTH, s.BRANCH_WIDTH, s.WB_CELLS, s.WB_AREA, s.WB_VOLUME,
         s.WB_DEPTH, s.WB_WIDTH, s.SNP_NSEG, s.SNP_KBMAX, s.SNP_SEG);
    s.CONV.fill(rt::Text<10>());
    s.NAC = s.NSS_ACTIVE = s.NAL_ACTIVE = 0;
}

// Steps 5 to 7: which initial values are uniform, vertical or longitudinal, and so which
// profile files each waterbody needs.
void set_initial_condition_switches(PreState& s) {
    for (int jw = 1; jw <= s.NWB; ++jw) {
        const float t2i = s.T2I(jw);
        s.ISO_TEMP(jw) = t2i >= 0.0f;
        s.VERT_TEMP(jw) = t2i == -1.0f;
        s.LONG_TEMP(jw) = t2i == -2.0f;
        s.LONG_SEDIMENT(jw) = s.SEDCI(jw) == -2.0f;
        s.VERT_PROFILE(jw) = s.VERT_TEMP(jw);
        s.LONG_PROFILE(jw) = s.LONG_TEMP(jw);
    }
    for (int jw = 1; jw <= s.NWB; ++jw) s.PRECIPITATION(jw) = keyword_on(s.PRC(jw));
    s.CONSTITUENTS = keyword_on(s.CCC);
    for (int jw = 1; jw <= s.NWB; ++jw) s.ICE_CALC(jw) = keyword_on(s.ICEC(jw));
    s.RESTART_IN = keyword_on(s.RSIC);
    s.PRINTER_II = s.PRINTC == "      II";
    s.PRINTER_III = s.PRINTC == "     III";
    s.PRINTER_IV = s.PRINTC == "      IV";
    for (int jw = 1; jw <= s.NWB; ++jw) {
        if (s.LONG_SEDIMENT(jw)) s.LONG_PROFILE(jw) = true;
        for (int jc = 1; jc <= s.NCT; ++jc) {
            const float c2i = s.C2IWB(jc, jw);
            const bool active = keyword_on(s.CAC(jc));
            s.ISO_CONC(jc, jw) = c2i >= 0.0f;
            s.VERT_CONC(jc, jw) = active && c2i == -1.0f;
            s.LONG_CONC(jc, jw) = active && c2i < -1.0f;
            if (s.VERT_CONC(jc, jw)) s.VERT_PROFILE(jw) = true;
            if (s.LONG_CONC(jc, jw)) s.LONG_PROFILE(jw) = true;
        }
    }
}

// Step 8: the boundary flags from the head codes as read; the codes then lose their sign.
void set_boundary_flags(PreState& s) {
    for (int jb = 1; jb <= s.NBR; ++jb) {
        const int uhs = s.UHS(jb), dhs = s.DHS(jb);
        s.UP_INTERNAL_FLOW(jb) = uhs < -1;
        s.UH_EXTERNAL(jb) = uhs == -1;
        s.DH_EXTERNAL(jb) = dhs == -1;
        s.UH_INTERNAL(jb) = uhs > 0;
        s.DH_INTERNAL(jb) = dhs > 0;
        s.UP_FLOW(jb) = uhs == 0;
        s.DN_FLOW(jb) = dhs == 0;
        s.DAM_INFLOW(jb) = s.UQB(jb) > 0 && !s.UP_INTERNAL_FLOW(jb);
        s.DIST_TRIB(jb) = keyword_on(s.DTRC(jb));
        s.UHS(jb) = std::abs(uhs);
        s.DHS(jb) = std::abs(dhs);
    }
}

// Step 9: the branch whose segments US..DS hold segment(j), j = 1..n; a segment inside two
// branches goes to the later one and is counted in both, one inside none keeps 0.
void map_to_branches(const PreState& s, const IArr1& segment, int n, IArr1& branch_of, IArr1& in_branch) {
    for (int jb = 1; jb <= s.NBR; ++jb)
        for (int j = 1; j <= n; ++j)
            if (s.US(jb) <= segment(j) && segment(j) <= s.DS(jb)) {
                branch_of(j) = jb;
                ++in_branch(jb);
            }
}

void set_structure_maps(PreState& s) {
    s.WITHDRAWALS = s.NWD > 0;
    s.TRIBUTARIES = s.NTR > 0;
    s.PIPES = s.NPI > 0;
    s.GATES = s.NGT > 0;
    s.SPILLWAYS = s.NSP > 0;
    s.PUMPS = s.NPU > 0;
    if (s.WITHDRAWALS) map_to_branches(s, s.IWD, s.NWD, s.JBWD, s.NWD_IN_BRANCH);
    if (s.TRIBUTARIES) map_to_branches(s, s.ITR, s.NTR, s.JBTR, s.NTR_IN_BRANCH);
    if (s.PIPES) {
        map_to_branches(s, s.IUPI, s.NPI, s.JBUPI, s.NUPI_IN_BRANCH);
        map_to_branches(s, s.IDPI, s.NPI, s.JBDPI, s.NDPI_IN_BRANCH);
    }
    if (s.GATES) {
        map_to_branches(s, s.IUGT, s.NGT, s.JBUGT, s.NUGT_IN_BRANCH);
        map_to_branches(s, s.IDGT, s.NGT, s.JBDGT, s.NDGT_IN_BRANCH);
    }
}

// True when any constituent first .. first+count-1 is active.
bool any_active(const PreState& s, int first, int count) {
    for (int jc = first; jc < first + count; ++jc)
        if (keyword_on(s.CAC(jc))) return true;
    return false;
}

// Step 10: the single-constituent and group switches, whatever CCC says.
void set_constituent_switches(PreState& s) {
    const auto on = [&](int jc) { return keyword_on(s.CAC(jc)); };
    s.TDS_ON = on(1);
    s.PO4_ON = on(s.NPO4);
    s.NH4_ON = on(s.NNH4);
    s.NO3_ON = on(s.NNO3);
    s.FE_ON = on(s.NFE);
    s.LDOM_ON = on(s.NLDOM);
    s.RDOM_ON = on(s.NRDOM);
    s.LPOM_ON = on(s.NLPOM);
    s.RPOM_ON = on(s.NRPOM);
    s.DO_ON = on(s.NDO);
    s.TIC_ON = on(s.NTIC);
    s.GEN_ON = any_active(s, s.NGCS, s.NGC);
    s.SS_ON = any_active(s, s.NSSS, s.NSS);
    s.CBOD_ON = any_active(s, s.NBODS, s.NBOD);
    s.ALG_ON = any_active(s, s.NAS, s.NAL);
}

// Step 12: the active lists, built only when constituents are computed.
void build_active_lists(PreState& s) {
    if (!s.CONSTITUENTS) return;
    for (int jc = 1; jc <= s.NCT; ++jc) {
        if (keyword_on(s.CAC(jc))) s.CN(++s.NAC) = jc;
        for (int jb = 1; jb <= s.NBR; ++jb) {
            if (keyword_on(s.CINBRC(jc, jb))) s.INCN(++s.NACIN(jb), jb) = jc;
            if (keyword_on(s.CDTBRC(jc, jb))) ++s.NACDT(jb);
        }
        for (int jt = 1; jt <= s.NTR; ++jt)
            if (keyword_on(s.CINTRC(jc, jt))) s.TRCN(++s.NACTR(jt), jt) = jc;
    }
    for (int jb = 1; jb <= s.NBR; ++jb)
        for (int jc = 1; jc <= s.NCT; ++jc)
            if (keyword_on(s.CPRBRC(jc, jb))) ++s.NACPR(jb);
    for (int jw = 1; jw <= s.NWB; ++jw)
        for (int jd = 1; jd <= PreDims::NDC; ++jd)
            if (keyword_on(s.CDWBC(jd, jw))) s.CDN(++s.NACD(jw), jw) = jd;
    for (int js = 1; js <= s.NSS; ++js)
        if (keyword_on(s.CAC(s.NSSS + js - 1))) s.SS_ACTIVE_LIST(++s.NSS_ACTIVE) = js;
    for (int ja = 1; ja <= s.NAL; ++ja)
        if (keyword_on(s.CAC(s.NAS + ja - 1))) s.ALG_ACTIVE_LIST(++s.NAL_ACTIVE) = ja;
}

// Step 13: a waterbody is flat when every one of its branches has zero slope.
void set_zero_slope(PreState& s) {
    for (int jw = 1; jw <= s.NWB; ++jw) {
        bool flat = true;
        for (int jb = s.BS(jw); jb <= s.BE(jw); ++jb)
            if (jb >= 1 && jb <= s.NBR && s.SLOPE(jb) != 0.0f) flat = false;
        s.ZERO_SLOPE(jw) = flat;
    }
}

}  // namespace

void SET_UP_CHECKS(PreState& s) {
    s.units.close(s.NUNIT);  // graph.npt, also when it could not be opened
    clear_work_arrays(s);
    // The eight message layouts are parsed once with the state (MessageLayouts).
    set_initial_condition_switches(s);
    set_boundary_flags(s);
    set_structure_maps(s);
    set_constituent_switches(s);
    for (int jw = 1; jw <= s.NWB; ++jw) s.SEDIMENT_CALC(jw) = keyword_on(s.SEDC(jw));
    build_active_lists(s);
    set_zero_slope(s);
    CHECK_GRID_RANGES(s);
    LAYER_ELEVATIONS(s);
}

}  // namespace pre
