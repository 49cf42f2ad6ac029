#pragma once
// pellorin.plot: the picture pellorin-play --plot draws, through the same
// drawing module, loaded on the first picture (importing loads no Qt).
#include <pybind11/pybind11.h>

namespace pellorin {

void BindPlot(pybind11::module_& m);

} // namespace pellorin
