// The Python module: pellorin-play's reading, conversion and Play for scripts.
// No Qt is linked, so importing it loads none; plot loads the drawing module.
#include "python/Codes.h"
#include "python/Errors.h"
#include "python/Play.h"
#ifdef PELLORIN_PLOT
#include "python/Plot.h"
#endif
#include "python/TableObject.h"

#include <pybind11/pybind11.h>

PYBIND11_MODULE(pellorin, m) {
    m.doc() = "Reads tables of volts, converts them into a DAC board's codes and plays them, as "
              "pellorin-play does; numpy arrays in and out.";
    pellorin::RegisterErrors(m);
    pellorin::BindTable(m);
    pellorin::BindCodes(m);
    pellorin::BindPlay(m);
#ifdef PELLORIN_PLOT
    pellorin::BindPlot(m);
#endif
}
