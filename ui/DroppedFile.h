#pragma once
// The local file a drag and drop brings, as the file system's bytes. Qt Core
// only, so that a fuzz target can compile it in alone.
#include <QList>
#include <QUrl>

#include <string>

// The first local file among urls (a URL carries its bytes percent-encoded,
// also when they are no UTF-8), or an empty string; only an absolute path
// (never "file:name", relative to wherever the window was started), never a
// name holding a NUL byte, which no file can have.
std::string DroppedFile(const QList<QUrl>& urls);
