#pragma once
// pellorin.codes: a table or an array of volts into the board's codes.
#include <pybind11/pybind11.h>

#include <string>
#include <vector>

namespace pellorin {

// pellorin-play's --channels and --range for the keyword arguments, checked
// for their Python type (TypeError naming the argument).
std::vector<std::string> CodeArgs(const pybind11::object& channels, const pybind11::object& range);

void BindCodes(pybind11::module_& m);

} // namespace pellorin
