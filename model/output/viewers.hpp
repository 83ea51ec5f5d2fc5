// The array viewers: one viewer per hydrodynamic variable, constituent and derived constituent
// whose viewer switch is on, each showing its layer-by-segment array with the variable's name and
// the date as caption. Slots: hydrodynamic variable J is slot J, constituent JC slot NHY+JC,
// derived constituent JD slot NHY+NCT+JD. All viewers show VIEW_ARRAY, refilled for each one
// just before it is drawn; VIEW_ACTIVE marks the cells filled from the model (the picture draws
// the others as inactive), and the unit after the name's first comma is given to the picture.
#pragma once

#include <string>

#include "runtime/array.hpp"
#include "runtime/text.hpp"

namespace y4 {

struct State;

// Clears the viewer handles VIEWER_HANDLE (NHY+NCT+NDC) and allocates VIEW_ARRAY and VIEW_ACTIVE
// (KMX,IMX) in the viewer library so that its viewers can show them.
void GRAPH(State& s);

// Opens and configures the viewer of SLOT showing SCALE·SOURCE over the active cells (LOW
// elsewhere); the palette is fixed to [LOW, HIGH] when HIGH >= 0, automatic otherwise. NAMELEN
// receives the length of the caption's name part.
void GRAPH_START(State& s, int SLOT, rt::View2<float> SOURCE, const rt::Text<43>& NAME, double LOW, double HIGH,
                 float SCALE, int& NAMELEN);

// Refills VIEW_ARRAY from SOURCE and redraws the viewer of SLOT with a new date in its caption.
void GRAPH_UPDATE(State& s, int SLOT, rt::View2<float> SOURCE, const rt::Text<43>& NAME, double LOW, float SCALE,
                  int NAMELEN);

// VIEW_ARRAY := FILL everywhere, then SCALE·SOURCE(K,I) on the active cells of every branch;
// VIEW_ACTIVE := 1 on those cells, 0 elsewhere.
void GRAPH_COPY(State& s, rt::View2<float> SOURCE, double FILL, float SCALE);

// The length of the caption's name part: up to the first comma, or one past a "]" when that is
// longer; a name with neither is used up to its last non-blank.
int viewer_name_length(const rt::Text<43>& NAME);

// The 44-character date text of a caption, with JDAY to two decimals at the start and three at
// a refresh.
std::string viewer_date_text(const State& s, bool refresh);

// The set-up of the run's viewers: GRAPH, then GRAPH_START for every variable shown.
void start_array_viewers(State& s);
// The refresh of every viewer started.
void update_array_viewers(State& s);

}  // namespace y4
