// The Python module: pellorin-play's reading, conversion and Play for scripts.
// No Qt is linked, so importing it loads none.
#include "python/Codes.h"
#include "python/Errors.h"
#include "python/Play.h"
#include "python/TableObject.h"

#include <pybind11/pybind11.h>

PYBIND11_MODULE(pellorin, m) {
    m.doc() = "Reads tables of volts, converts them into a DAC board's codes and plays them, as "
              "pellorin-play does; numpy arrays in and out.";
    pellorin::RegisterErrors(m);
    pellorin::BindTable(m);
    pellorin::BindCodes(m);
    pellorin::BindPlay(m);
}
