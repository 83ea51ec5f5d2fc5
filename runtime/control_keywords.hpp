// The keyword fields of the control file y4_con.npt and the words each field takes, written as
// the fields are compared: 8 characters, right-adjusted. The one table the model's start-up
// refusals and the preprocessor's keyword checks share. A field that takes any text (the lateral
// structure keywords, whose every word but "    DOWN" means lateral; the gate keyword; the
// printer code; the kinetic-flux switch, where only "   ASCII" and "  BINARY" write the file) is
// not listed.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace rt::control_keywords {

using Words = std::span<const std::string_view>;

inline constexpr std::string_view kOnOff[] = {"      ON", "     OFF"};
inline constexpr std::string_view kPlacement[] = {" SPECIFY", "   DISTR", " DENSITY"};
inline constexpr std::string_view kHeatExchange[] = {"    TERM", "      ET"};
inline constexpr std::string_view kIceSolution[] = {"  DETAIL", "  SIMPLE"};
inline constexpr std::string_view kTransport[] = {"QUICKEST", "  UPWIND", "ULTIMATE"};
inline constexpr std::string_view kEddyViscosity[] = {"      Y4", "     Y4N", "    NICK", "     RNG", "   PARAB"};
inline constexpr std::string_view kViscositySolution[] = {"     IMP", "     EXP"};
inline constexpr std::string_view kFriction[] = {"   CHEZY", "    MANN"};
inline constexpr std::string_view kSink[] = {"    LINE", "   POINT"};
inline constexpr std::string_view kWaterType[] = {"   FRESH", "    SALT"};
inline constexpr std::string_view kReaeration[] = {"   RIVER", "    LAKE", " ESTUARY"};

// A keyword field: its card, its name and its words.
struct Field {
    int card;
    std::string_view name;
    Words words;
};

inline constexpr Field kFields[] = {
    {11, "VISC", kOnOff},          {11, "CELC", kOnOff},           {14, "WTYPEC", kWaterType},
    {15, "VBC", kOnOff},           {15, "EBC", kOnOff},            {15, "MBC", kOnOff},
    {15, "PQC", kOnOff},           {15, "EVC", kOnOff},            {15, "PRC", kOnOff},
    {16, "WINDC", kOnOff},         {16, "QINC", kOnOff},           {16, "QOUTC", kOnOff},
    {16, "HEATC", kOnOff},         {17, "QINIC", kOnOff},          {17, "DTRIC", kOnOff},
    {17, "HDIC", kOnOff},          {18, "SLHTC", kHeatExchange},   {18, "SROC", kOnOff},
    {18, "RHEVC", kOnOff},         {18, "METIC", kOnOff},          {18, "FETCHC", kOnOff},
    {19, "ICEC", kOnOff},          {19, "SLICEC", kIceSolution},   {20, "SLTRC", kTransport},
    {21, "FRICC", kFriction},      {22, "AZC", kEddyViscosity},    {22, "AZSLC", kViscositySolution},
    {24, "STRIC", kOnOff},         {27, "SINKC", kSink},           {31, "PUPIC", kPlacement},
    {32, "PDPIC", kPlacement},     {34, "PUSPC", kPlacement},      {35, "PDSPC", kPlacement},
    {36, "GASSPC", kOnOff},        {39, "PUGTC", kPlacement},      {40, "PDGTC", kPlacement},
    {41, "GASGTC", kOnOff},        {43, "PPUC", kPlacement},       {47, "WDIC", kOnOff},
    {52, "PTRC", kPlacement},      {53, "TRIC", kOnOff},           {57, "DTRC", kOnOff},
    {60, "HPRWBC", kOnOff},        {61, "SNPC", kOnOff},           {65, "SCRC", kOnOff},
    {68, "PRFC", kOnOff},          {72, "SPRC", kOnOff},           {76, "VPLC", kOnOff},
    {79, "CPLC", kOnOff},          {85, "TSRC", kOnOff},
    {90, "WDOC", kOnOff},          {94, "RSOC", kOnOff},           {94, "RSIC", kOnOff},
    {97, "CCC", kOnOff},           {97, "LIMC", kOnOff},           {98, "CAC", kOnOff},
    {99, "CDWBC", kOnOff},         {100, "CFWBC", kOnOff},         {102, "CPRWBC", kOnOff},
    {103, "CINBRC", kOnOff},       {104, "CINTRC", kOnOff},        {105, "CDTBRC", kOnOff},
    {106, "CPRBRC", kOnOff},       {107, "EXC", kOnOff},           {107, "EXIC", kOnOff},
    {114, "EPIC", kOnOff},         {115, "EPIPRC", kOnOff},        {139, "SEDC", kOnOff},
    {139, "PRNSC", kOnOff},        {142, "REAERC", kReaeration},
};

// The field of that name (a name not in the table is a fault of the caller: the first field).
constexpr const Field& field(std::string_view name) {
    for (const Field& f : kFields)
        if (f.name == name) return f;
    return kFields[0];
}

// Whether the 8 characters are one of the words, character for character.
constexpr bool is_word(std::string_view text, Words words) {
    for (std::string_view w : words)
        if (text == w) return true;
    return false;
}

// The words as a message lists them: "\"      ON\" or \"     OFF\"", commas before the last "or".
inline std::string listed(Words words) {
    std::string out;
    for (std::size_t k = 0; k < words.size(); ++k) {
        if (k > 0) out += k + 1 == words.size() ? " or " : ", ";
        out += "\"";
        out += words[k];
        out += "\"";
    }
    return out;
}

}  // namespace rt::control_keywords
