#pragma once
// The module's exceptions: LoadError (a table that cannot be read, with the
// command line's "FILE:LINE:COL: ..." text), ConversionError (a cell that
// stops the conversion; a LoadError too) and BoardError (a board call that
// failed, with its status, the status's meaning and the call).
#include "waveform/LoadError.h"

#include <pybind11/pybind11.h>

#include <cstdint>
#include <string>

namespace pellorin {

// Creates the exception classes in module m; once, at import.
void RegisterErrors(pybind11::module_& m);

[[noreturn]] void RaiseLoadError(const std::string& text);
[[noreturn]] void RaiseConversionError(const waveform::ConversionError& error,
                                       const std::string& file);
[[noreturn]] void RaiseBoardError(const std::string& text, std::uint32_t status,
                                  const std::string& call);

} // namespace pellorin
