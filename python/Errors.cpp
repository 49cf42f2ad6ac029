/*
 * Creates the module's three exception classes at import and raises them from C++ with extra
 * attributes. RegisterErrors fills the shared ErrorClasses record and adds each class to the
 * module. Each Raise function builds an instance, sets attributes such as line, cell or status on
 * it, and leaves it as the pending Python error before throwing.
 */
#include "python/Errors.h"

#include "board/StatusMeaning.h"
#include "waveform/ConversionMessage.h"

namespace py = pybind11;

namespace pellorin {
namespace {

// The classes live as long as the module; held here as the C interface of
// the interpreter keeps them (borrowed from the module's dictionary).
struct ErrorClasses {
    // Null until RegisterErrors fills them.
    PyObject* load = nullptr;
    PyObject* conversion = nullptr;
    PyObject* board = nullptr;
};

ErrorClasses& Classes() {
    static ErrorClasses classes;
    return classes;
}

// Calls the class with the text to make the instance, then sets each attribute on it.
// error_already_set makes pybind11 pass this exact object to Python instead of translating a C++
// exception.
[[noreturn]] void Raise(PyObject* type, const std::string& text, const py::dict& attributes) {
    py::object error = py::reinterpret_borrow<py::object>(type)(text);
    for (const auto& [name, value] : attributes)
        py::setattr(error, name, value);
    PyErr_SetObject(type, error.ptr());
    throw py::error_already_set();
}

} // namespace

void RegisterErrors(py::module_& m) {
    ErrorClasses& classes = Classes();
    classes.load = PyErr_NewExceptionWithDoc(
        "pellorin.LoadError",
        "A table that cannot be read, with pellorin-play's 'FILE: reason' or "
        "'FILE:LINE:COL: reason' text.",
        PyExc_ValueError, nullptr);
    // Based on LoadError, so a script that catches LoadError also catches conversion failures.
    classes.conversion = PyErr_NewExceptionWithDoc(
        "pellorin.ConversionError",
        "A cell that is not a number stops the conversion; line and column count from 1 as an "
        "editor does (0 when not known), cell is the cell's text.",
        classes.load, nullptr);
    classes.board = PyErr_NewExceptionWithDoc(
        "pellorin.BoardError",
        "A board call that failed: status (the board's status code), meaning (what the status "
        "means, or None) and call (the board library's function).",
        PyExc_RuntimeError, nullptr);
    // The new references from PyErr_NewExceptionWithDoc pass to the module; the pointers kept in
    // Classes are borrowed from then on.
    m.add_object("LoadError", py::reinterpret_steal<py::object>(classes.load));
    m.add_object("ConversionError", py::reinterpret_steal<py::object>(classes.conversion));
    m.add_object("BoardError", py::reinterpret_steal<py::object>(classes.board));
}

void RaiseLoadError(const std::string& text) {
    Raise(Classes().load, text, py::dict());
}

void RaiseConversionError(const waveform::ConversionError& error, const std::string& file) {
    py::dict attributes;
    attributes["line"] = error.line;
    attributes["column"] = error.column;
    attributes["cell"] = error.cell;
    // The message is the "FILE:LINE:COL: reason" line built for the file name; line, column and
    // cell are also attached as attributes.
    Raise(Classes().conversion, waveform::ConversionCompilerLine(error, file), attributes);
}

void RaiseBoardError(const std::string& text, std::uint32_t status, const std::string& call) {
    py::dict attributes;
    attributes["status"] = status;
    const auto meaning = board::StatusMeaning(status);
    // When StatusMeaning knows no meaning for the status, the attribute is None instead of an
    // empty string.
    attributes["meaning"] = meaning ? py::object(py::str(std::string(*meaning))) : py::none();
    attributes["call"] = call;
    Raise(Classes().board, text, attributes);
}

} // namespace pellorin
