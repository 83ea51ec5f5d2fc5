// ALLOCATE_ARRAYS and the derived counts: the one step that sizes the preprocessor's state.
#include "preprocessor/state/allocate.hpp"

#include <utility>

namespace pre {

namespace {

// Sizes arrays from their extents, or (counting) only adds up the bytes they would take, so that
// the dimensions can be refused before anything is allocated. A negative extent counts as zero.
class Sizer {
public:
    explicit Sizer(bool counting) : counting_(counting) {}
    // An extent such as NBR in alloc(NST, NBR, s.STRIC) could also bind to A&, but the overload
    // with more leading longs is the more specialised and wins. So extents must come first and the
    // arrays after them, and arrays in one call share their extents though their element types may
    // differ.
    template <class... A>
    void operator()(long n, A&... a) {
        if (counting_) (count<A>(n), ...);
        else (a.allocate(n), ...);
    }
    template <class... A>
    void operator()(long n1, long n2, A&... a) {
        if (counting_) (count<A>(n1, n2), ...);
        else (a.allocate(n1, n2), ...);
    }
    template <class... A>
    void operator()(long n1, long n2, long n3, A&... a) {
        if (counting_) (count<A>(n1, n2, n3), ...);
        else (a.allocate(n1, n2, n3), ...);
    }
    // size_arrays asks this for TITLE, which it sizes directly instead of through a call on the
    // Sizer, so the 11 title lines are not part of the byte total.
    bool counting() const { return counting_; }
    long double bytes() const { return bytes_; }

private:
    // A is named by the caller and N is deduced from the extents, so one body serves one, two and
    // three dimensions. For a float array, extents 10, 20 and 5 add 1000 values of 4 bytes, 4000
    // in all.
    template <class A, class... N>
    void count(N... n) {
        // The product is formed in long double because absurd extents from the cards could
        // overflow an integer and make a huge request look small. One extent of zero or less makes
        // the whole product zero.
        long double values = 1;
        ((values *= n > 0 ? n : 0), ...);
        // The operand of sizeof is not evaluated, so data() is never called and only the element
        // type matters; the array may still be unallocated.
        bytes_ += values * sizeof(*std::declval<A&>().data());
    }
    bool counting_;
    long double bytes_ = 0;
};

// A view of plane n of a (KMX, IMX, N) array, empty when n lies outside it (negative dimensions).
rt::View2<float> plane_view(RArr3& a, int n) {
    // The constituent numbers are sums of card counts, so a negative count can push one below 1:
    // NGC = -3 with NSS = 0 gives NPO4 = -1. Such a number yields a null view of zero extents
    // instead of a pointer outside the array.
    if (n < 1 || n > a.extent3()) return rt::View2<float>(nullptr, 0, 0);
    return a.plane(n);
}
// A view of planes first .. first+count-1, empty when they do not all lie inside.
rt::View3<float> planes_view(RArr3& a, int first, int count) {
    // A group with no members, such as NAL = 0, also comes here and gets a view of zero planes
    // that still reports the first two extents. The last test covers a group whose first plane
    // exists but whose end runs past the array.
    if (count < 1 || first < 1 || first + count - 1 > a.extent3())
        return rt::View3<float>(nullptr, a.extent1(), a.extent2(), 0);
    return a.planes(first, count);
}

}  // namespace

// Constituents are numbered in consecutive blocks, each start derived from the block before, so
// the order of these assignments matters. With NGC = 3, NSS = 2, NBOD = 1 and NAL = 2, the first
// group is 2..4, SS 5..6, the ten single ones from NPO4 to NRPOM 7..16, BOD 17, algae 18..19, and
// NDO, NTIC and NALK 20..22. NALK then equals NCT = 22.
void COMPUTE_COUNTS(PreDims& d) {
    // NTRT and NWDT add one entry for each gate, spillway, pipe and pump to the tributaries and
    // withdrawals proper.
    d.NTRT = d.NTR + d.NGT + d.NSP + d.NPI + d.NPU;
    d.NWDT = d.NWD + d.NGT + d.NSP + d.NPI + d.NPU;
    // The 14 is number 1, the ten from NPO4 to NRPOM and the three from NDO to NALK. Adding
    // another single constituent means changing this number together with the offsets below, or
    // NALK no longer matches the last plane of C2.
    d.NCT = d.NGC + d.NSS + d.NBOD + d.NAL + 14;
    d.NGCS = 2;
    d.NGCE = d.NGC + 1;
    d.NSSS = d.NGC + 2;
    d.NSSE = d.NGC + d.NSS + 1;
    d.NPO4 = d.NSSE + 1;
    d.NNH4 = d.NSSE + 2;
    d.NNO3 = d.NSSE + 3;
    d.NDSI = d.NSSE + 4;
    d.NPSI = d.NSSE + 5;
    d.NFE = d.NSSE + 6;
    d.NLDOM = d.NSSE + 7;
    d.NRDOM = d.NSSE + 8;
    d.NLPOM = d.NSSE + 9;
    d.NRPOM = d.NSSE + 10;
    d.NBODS = d.NRPOM + 1;
    // An empty group ends one before it starts: NBOD = 0 gives NBODE = NBODS - 1, so NAS takes the
    // number NBODS would have had and a loop from start to end runs zero times.
    d.NBODE = d.NBODS + d.NBOD - 1;
    d.NAS = d.NBODE + 1;
    d.NAE = d.NAS + d.NAL - 1;
    d.NDO = d.NAE + 1;
    d.NTIC = d.NAE + 2;
    d.NALK = d.NAE + 3;
}

namespace {

// Every array of the state, sized (or counted) by alloc.
void size_arrays(PreState& s, Sizer& alloc) {
    // NTRT, NWDT and NCT are derived counts, so COMPUTE_COUNTS must have run on this state before
    // its extents are taken here.
    const long NWB = s.NWB, NBR = s.NBR, IMX = s.IMX, KMX = s.KMX, NTR = s.NTR, NST = s.NST,
               NIW = s.NIW, NWD = s.NWD, NGT = s.NGT, NSP = s.NSP, NPI = s.NPI, NPU = s.NPU,
               NGC = s.NGC, NSS = s.NSS, NAL = s.NAL, NEP = s.NEP, NBOD = s.NBOD, NDAY = s.NDAY,
               NTRT = s.NTRT, NWDT = s.NWDT, NCT = s.NCT, NHY = s.NHY, NDC = s.NDC, NFL = s.NFL;
    // IMX*KMX with each factor taken as at least zero, so two negatives never make a size.
    const long NCELL = (IMX > 0 && KMX > 0) ? IMX * KMX : 0;
    // EPIC, EPIPRC and EPICI get one column more than there are epiphyte groups, so they have a
    // column even when NEP is zero or negative.
    const long NEP1 = (NEP > 0 ? NEP : 0) + 1;

    // ---- arrays read from the control file ---------------------------------------------------
    if (!alloc.counting() && s.TITLE.size() != 11) s.TITLE.allocate(11);
    alloc(NDAY, s.DLTD, s.DLTMAX, s.DLTF, s.TSRD, s.TSRF, s.WDOD, s.WDOF, s.RSOD, s.RSOF, s.IWDO);
    alloc(NWB, s.VISC, s.CELC, s.WTYPEC, s.VBC, s.EBC, s.MBC, s.PQC, s.EVC, s.PRC, s.WINDC, s.QINC,
          s.QOUTC, s.HEATC, s.SLHTC, s.SROC, s.RHEVC, s.METIC, s.FETCHC, s.ICEC, s.SLICEC, s.SLTRC,
          s.FRICC, s.AZC, s.AZSLC, s.SNPC, s.SCRC, s.PRFC, s.SPRC, s.VPLC, s.CPLC, s.FLXC, s.EXC,
          s.EXIC, s.SEDC, s.PRNSC, s.REAERC);
    alloc(NWB, s.BS, s.BE, s.JBDN, s.NSNP, s.NISNP, s.NSCR, s.NPRF, s.NIPRF, s.NSPR, s.NISPR, s.NVPL,
          s.NCPL, s.NFLX, s.NEQN);
    alloc(NWB, s.LAT, s.LONG, s.ELBOT, s.T2I, s.ICEI, s.AFW, s.BFW, s.CFW, s.WINDH, s.ALBEDO, s.HWI,
          s.BETAI, s.GAMMAI, s.ICEMIN, s.ICET2, s.THETA, s.AX, s.DX, s.CBHE, s.TSED, s.FI, s.TSEDF,
          s.AZMAX, s.EXH2O, s.EXSS, s.EXOM, s.BETA, s.LDOMDK, s.RDOMDK, s.LRDDK, s.LPOMDK, s.RPOMDK,
          s.LRPDK, s.POMS, s.ORGP, s.ORGN, s.ORGC, s.ORGSI, s.OMT1, s.OMT2, s.OMK1, s.OMK2, s.PO4R,
          s.PARTP, s.NH4R, s.NH4DK, s.NH4T1, s.NH4T2, s.NH4K1, s.NH4K2, s.NO3DK, s.NO3T1, s.NO3T2,
          s.NO3K1, s.NO3K2, s.PSIDK, s.PSIS, s.DSIR, s.PARTSI, s.FER, s.FES, s.CO2R, s.O2NH4, s.O2OM,
          s.SEDCI, s.SEDDK, s.FSOD, s.FSED, s.SODT1, s.SODT2, s.SODK1, s.SODK2, s.RCOEF1, s.RCOEF2,
          s.RCOEF3, s.RCOEF4);
    alloc(NWB, s.BTHFN, s.METFN, s.EXTFN, s.VPRFN, s.LPRFN, s.SNPFN, s.PRFFN, s.VPLFN, s.CPLFN,
          s.SPRFN, s.FLXFN);
    alloc(NBR, s.US, s.DS, s.UHS, s.DHS, s.UQB, s.DQB, s.NL, s.NSTR);
    alloc(NBR, s.SLOPE);
    alloc(NBR, s.QINIC, s.DTRIC, s.HDIC, s.DTRC);
    alloc(NBR, s.QINFN, s.TINFN, s.CINFN, s.QOTFN, s.QDTFN, s.TDTFN, s.CDTFN, s.PREFN, s.TPRFN,
          s.CPRFN, s.EUHFN, s.TUHFN, s.CUHFN, s.EDHFN, s.TDHFN, s.CDHFN);
    alloc(IMX, s.SOD);
    alloc(NST, NBR, s.STRIC, s.SINKC);
    alloc(NST, NBR, s.KTSTR, s.KBSTR);
    alloc(NST, NBR, s.ESTR, s.WSTR);
    alloc(NPI, s.IUPI, s.IDPI, s.KTUPI, s.KBUPI, s.KTDPI, s.KBDPI);
    alloc(NPI, s.EUPI, s.EDPI, s.WPI, s.DLXPI, s.FPI, s.FMINPI, s.ETUPI, s.EBUPI, s.ETDPI, s.EBDPI);
    alloc(NPI, s.PUPIC, s.PDPIC);
    alloc(NSP, s.IUSP, s.IDSP, s.KTUSP, s.KBUSP, s.KTDSP, s.KBDSP, s.EQSP);
    alloc(NSP, s.ESP, s.A1SP, s.B1SP, s.A2SP, s.B2SP, s.ETUSP, s.EBUSP, s.ETDSP, s.EBDSP, s.AGASSP,
          s.BGASSP, s.CGASSP);
    alloc(NSP, s.PUSPC, s.PDSPC, s.GASSPC);
    alloc(NGT, s.IUGT, s.IDGT, s.KTUGT, s.KBUGT, s.KTDGT, s.KBDGT, s.EQGT);
    alloc(NGT, s.EGT, s.A1GT, s.B1GT, s.G1GT, s.A2GT, s.B2GT, s.G2GT, s.GTA1, s.GTB1, s.GTA2, s.GTB2,
          s.EUTGT, s.EUBGT, s.EDTGT, s.EDBGT, s.AGASGT, s.BGASGT, s.CGASGT);
    alloc(NGT, s.PUGTC, s.PDGTC, s.GASGTC);
    alloc(NPU, s.IUPU, s.IDPU, s.KTPU, s.KBPU);
    alloc(NPU, s.EPU, s.STRTPU, s.ENDPU, s.EONPU, s.EOFFPU, s.QPU, s.ETPU, s.EBPU);
    alloc(NPU, s.PPUC);
    alloc(NIW, s.IWR, s.KTWR, s.KBWR);
    alloc(NWD, s.WDIC);
    // Sized by NWDT, not NWD, to leave room for the structures' entries after the withdrawals.
    // set_structure_maps looks only at the first NWD entries, which is why JBWD needs no more than
    // NWD.
    alloc(NWDT, s.IWD, s.KTWD, s.KBWD);
    alloc(NWDT, s.EWD);
    alloc(NTR, s.TRIC);
    alloc(NTR, s.QTRFN, s.TTRFN, s.CTRFN);
    alloc(NTRT, s.PTRC);
    // As with IWD, the extent is the total NTRT, while the branch map JBTR covers only the first
    // NTR entries.
    alloc(NTRT, s.ITR);
    alloc(NTRT, s.ETTR, s.EBTR);
    alloc(NHY, NWB, s.HPRWBC);
    alloc(NDAY, NWB, s.SNPD, s.SNPF, s.SCRD, s.SCRF, s.PRFD, s.PRFF, s.SPRD, s.SPRF, s.VPLD, s.VPLF,
          s.CPLD, s.CPLF, s.FLXD, s.FLXF);
    alloc(IMX, NWB, s.ISNP, s.IPRF, s.ISPR);
    // ITSR and ETSR are flat lists with room for one entry per grid cell, not two-dimensional
    // arrays.
    alloc(NCELL, s.ITSR);
    alloc(NCELL, s.ETSR);
    alloc(NCT, s.CNAME, s.CAC);
    alloc(NDC, NWB, s.CDWBC);
    alloc(NFL, NWB, s.CFWBC);
    alloc(NCT, NWB, s.C2IWB);
    alloc(NCT, NWB, s.CPRWBC);
    alloc(NCT, NBR, s.CINBRC, s.CDTBRC, s.CPRBRC);
    alloc(NCT, NTR, s.CINTRC);
    alloc(NAL, s.EXA, s.AG, s.AR, s.AE, s.AM, s.AS, s.AHSP, s.AHSN, s.AHSSI, s.ASAT, s.AT1, s.AT2,
          s.AT3, s.AT4, s.AK1, s.AK2, s.AK3, s.AK4, s.ALGP, s.ALGN, s.ALGC, s.ALGSI, s.ACHLA, s.APOM,
          s.ANEQN, s.ANPR, s.O2AR, s.O2AG);
    alloc(NGC, s.CGQ10, s.CG0DK, s.CG1DK, s.CGS);
    alloc(NSS, s.SSS);
    alloc(NWB, NEP1, s.EPIC, s.EPIPRC);
    alloc(NWB, NEP1, s.EPICI);
    alloc(NEP, s.EG, s.ER, s.EE, s.EM, s.ES, s.EHSP, s.EHSN, s.EHSSI, s.ESAT, s.EHS, s.ENEQN, s.ENPR,
          s.ET1, s.ET2, s.ET3, s.ET4, s.EK1, s.EK2, s.EK3, s.EK4, s.EP, s.EN, s.EC, s.ESI, s.ECHLA,
          s.EPOM, s.O2ER, s.O2EG);
    alloc(NBOD, s.KBOD, s.TBOD, s.RBOD, s.BODP, s.BODN, s.BODC);

    // ---- work arrays -------------------------------------------------------------------------
    alloc(NCT, s.CNAMEL, s.CNAME2);
    alloc(NCT, s.CMULT);
    alloc(NHY, s.HNAME);
    alloc(NHY, s.HUNIT);
    alloc(NDC, s.CDNAMEL);
    alloc(NDC, s.CDMULT);
    alloc(IMX, s.DLX, s.ELWS, s.PHI0, s.FRIC);
    alloc(KMX, NWB, s.H);
    alloc(KMX, IMX, s.B, s.EL);
    alloc(IMX, s.KB, s.KTI);
    alloc(NWB, s.KTWB);
    alloc(NBR, s.CUS);
    alloc(NWB, s.BTH, s.VPR, s.LPR);
    alloc(NWB, s.KBMAX);
    alloc(IMX, s.Z);
    alloc(NBR, s.ALPHA);
    alloc(IMX, s.ICETH);
    // build_active_lists appends a constituent at most once, so NCT entries are enough even when
    // all are active. NAC tells how many are filled; the rest keep the 0 set by clear_work_arrays.
    alloc(NCT, s.CN);
    // Each branch has its own column, filled from the top, with its length in NACIN. TRCN and
    // NACTR below pair up the same way for tributaries.
    alloc(NCT, NBR, s.INCN);
    alloc(NCT, NTR, s.TRCN);
    alloc(NBR, s.NACIN, s.NACDT, s.NACPR);
    alloc(NTR, s.NACTR);
    alloc(NWB, s.NACD);
    alloc(NDC, NWB, s.CDN);
    alloc(NSS, s.SS_ACTIVE_LIST);
    alloc(NAL, s.ALG_ACTIVE_LIST);
    alloc(NPI, s.JBUPI, s.JBDPI);
    alloc(NGT, s.JBUGT, s.JBDGT);
    alloc(NWD, s.JBWD);
    alloc(NTR, s.JBTR);
    alloc(NBR, s.NWD_IN_BRANCH, s.NTR_IN_BRANCH, s.NUPI_IN_BRANCH, s.NDPI_IN_BRANCH, s.NUGT_IN_BRANCH,
          s.NDGT_IN_BRANCH, s.BRANCH_DONE);
    alloc(NWB, s.SEDIMENT_CALC, s.VERT_PROFILE, s.LONG_PROFILE, s.ISO_TEMP, s.VERT_TEMP, s.LONG_TEMP,
          s.LONG_SEDIMENT, s.ICE_CALC, s.PRECIPITATION, s.ZERO_SLOPE);
    alloc(NBR, s.UH_EXTERNAL, s.DH_EXTERNAL, s.UH_INTERNAL, s.DH_INTERNAL, s.UP_INTERNAL_FLOW,
          s.UP_FLOW, s.DN_FLOW, s.DAM_INFLOW, s.DIST_TRIB);
    alloc(NCT, NWB, s.ISO_CONC, s.VERT_CONC, s.LONG_CONC);
    alloc(KMX, IMX, s.CONV);
    alloc(KMX, IMX, s.T2);
    // One (KMX, IMX) plane per constituent, indexed by the numbers from COMPUTE_COUNTS. The named
    // views set in ALLOCATE_ARRAYS look into this storage, so clearing C2 clears what they show.
    alloc(KMX, IMX, NCT, s.C2);
    alloc(KMX, IMX, NDC, s.CD);
    alloc(NBR, s.VOLB);
    alloc(NWB, s.VOLG);
    alloc(NBR, s.BRANCH_LENGTH);
    alloc(NWB, s.WB_LENGTH);
    alloc(IMX, s.SEG_DIST);
    alloc(KMX, NBR, s.BRANCH_CELLS);
    alloc(KMX, NBR, s.BRANCH_AREA, s.BRANCH_VOLUME, s.BRANCH_DEPTH, s.BRANCH_WIDTH);
    alloc(KMX, NWB, s.WB_CELLS);
    alloc(KMX, NWB, s.WB_AREA, s.WB_VOLUME, s.WB_DEPTH, s.WB_WIDTH);
    alloc(NWB, s.SNP_NSEG, s.SNP_KBMAX);
    alloc(IMX, NWB, s.SNP_SEG);
    alloc(NBR, s.NQIN, s.NQDT, s.NPRE);
    alloc(NTR, s.NQTR);
    alloc(IMX, s.SHADEI, s.VEGTOPL, s.VEGTOPR, s.VEGDSTL, s.VEGDSTR, s.SRFL1, s.SRFL2, s.SRFR1,
          s.SRFR2, s.SRFJD1, s.SRFJD2);
    alloc(IMX, 18, s.TOPO);
    alloc(NCT, s.CREC, s.CPREV);
    alloc(NGT, s.GATE_RECORD);
    alloc(NST, s.OUTFLOW_RECORD, s.OUTFLOW_PREVIOUS);
    alloc(KMX, NWB, s.TVERT);
    alloc(KMX, NCT, NWB, s.CVERT);
    for (auto& w : s.DERIVED_WORK) alloc(KMX, IMX, w);
    alloc(NBR, s.QIN_MAX, s.QIN_SUM, s.QIN_AVG, s.QDT_MAX, s.QDT_SUM, s.QDT_AVG, s.PRE_MAX, s.PRE_SUM,
          s.PRE_AVG, s.QOT_MAX, s.QOT_SUM, s.QOT_AVG, s.QTRB_MAX, s.QTRB_AVG, s.QWDB_MAX, s.QWDB_AVG,
          s.QINB_MAX, s.QINB_AVG, s.QOUTB_MAX, s.QOUTB_AVG);
    alloc(NWB, s.QINW_MAX, s.QINW_AVG, s.QOUTW_MAX, s.QOUTW_AVG);
    alloc(NTR, NBR, s.QTR_MAX, s.QTR_SUM, s.QTR_AVG);
    alloc(NWD, NBR, s.QWD_MAX, s.QWD_SUM, s.QWD_AVG);
    alloc(NCT, NBR, s.CIN_AVG, s.CIN_MAX, s.CIN_MIN);
    alloc(NCT, NTR, s.CTR_AVG, s.CTR_MAX, s.CTR_MIN);
}

}  // namespace

// Runs the same list as the real allocation, so an array added to size_arrays is counted here
// without further work. The arrays stay as they are, but the derived counts in the state are
// overwritten.
long double array_bytes(PreState& s) {
    COMPUTE_COUNTS(s);
    Sizer counter(true);
    size_arrays(s, counter);
    return counter.bytes();
}

// The order is fixed: the counts give the extents, the extents size the arrays, and the views take
// their pointers from the sized C2 and CD. Sizing C2 or CD again later would require setting the
// views again.
void ALLOCATE_ARRAYS(PreState& s) {
    COMPUTE_COUNTS(s);
    Sizer alloc(false);
    size_arrays(s, alloc);

    // ---- views -------------------------------------------------------------------------------
    s.SS = planes_view(s.C2, s.NSSS, s.NSS);
    s.PO4 = plane_view(s.C2, s.NPO4);
    s.NH4 = plane_view(s.C2, s.NNH4);
    s.NO3 = plane_view(s.C2, s.NNO3);
    s.LDOM = plane_view(s.C2, s.NLDOM);
    s.RDOM = plane_view(s.C2, s.NRDOM);
    s.LPOM = plane_view(s.C2, s.NLPOM);
    s.RPOM = plane_view(s.C2, s.NRPOM);
    s.ALG = planes_view(s.C2, s.NAS, s.NAL);
    s.DO = plane_view(s.C2, s.NDO);
    // CD_VIEW is indexed from 0 while the plane numbers it looks up in CD_PLANE start at 1; a
    // number outside CD gives an empty view.
    for (std::size_t k = 0; k < s.CD_VIEW.size(); ++k) s.CD_VIEW[k] = plane_view(s.CD, PreWork::CD_PLANE[k]);

    // ---- units of the per-waterbody files, and the initial surface layer ---------------------
    s.NUNIT = 22;
    for (int jw = 1; jw <= s.NWB; ++jw) {
        // Each waterbody takes three consecutive units. With NWB = 2 the first gets 22, 23 and 24
        // and the second 25, 26 and 27.
        s.BTH(jw) = s.NUNIT;
        s.VPR(jw) = s.NUNIT + 1;
        s.LPR(jw) = s.NUNIT + 2;
        // After the loop NUNIT is the first unit not handed out, 28 for two waterbodies.
        // SET_UP_CHECKS closes graph.npt on that number, so NUNIT must not change in between
        // without regard to that file.
        s.NUNIT += 3;
        s.KTWB(jw) = 2;
    }
}

}  // namespace pre
