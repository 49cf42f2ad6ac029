#pragma once
// pellorin.play: a table or an array streamed to the board by the player
// pellorin-play and the window use, with pellorin-play's options.
#include <pybind11/pybind11.h>

namespace pellorin {

void BindPlay(pybind11::module_& m);

} // namespace pellorin
