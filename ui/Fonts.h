#pragma once

#include <QFont>

// Makes the faces the window asks for available where the system has a match:
// Wine's Tahoma (Debian keeps it outside the font path) and Go Mono for
// "Lucida Console". Faces that stay missing fall back by style hint.
void InstallFontSubstitutes();

// The debug views' own font: "Lucida Console", 11 pixels high, monospaced.
QFont MemoFont();
