#pragma once
// How failures reach the user: no exception crosses the event loop.
#include <QString>

#include <exception>

class QWidget;

// A critical message box titled with the program's name; waits for the user.
// A text of more than 500 characters shows its start and end around "…".
void ShowErrorBox(QWidget* owner, const QString& text);

// A warning box with no owner window; waits for the user.
void ShowWarningBox(const QString& title, const QString& text);

// The message of the exception being handled, for the error box.
QString CurrentErrorText(std::exception_ptr error);

// The same; a cell that is no number adds a second line with its place in
// the file at path ("Line 2, column 2 of agilent.csv.").
QString CurrentErrorText(std::exception_ptr error, const QString& path);
