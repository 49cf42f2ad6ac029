// The window's dropped-file URLs from arbitrary bytes. Byte 0 bit 0 picks
// the input's use: URL texts split at NUL bytes as a drop brings them, or a
// path whose bytes are written into a file:// URL percent-encoded, which must
// come back byte for byte. A file found is absolute and holds no NUL byte.
#include "fuzz/Check.h"
#include "ui/DroppedFile.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <string>

namespace {

using fuzz::Check;

void CheckFound(const std::string& file) {
    if (file.empty()) return;
    Check(file.front() == '/', "a local file is absolute");
    Check(file.find('\0') == std::string::npos, "no NUL byte in a file's name");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const QByteArray bytes(reinterpret_cast<const char*>(data) + 1,
                           static_cast<qsizetype>(size - 1));
    if (data[0] & 1) {
        QList<QUrl> urls;
        for (const QByteArray& text : bytes.split('\0'))
            urls.push_back(QUrl(QString::fromUtf8(text)));
        CheckFound(DroppedFile(urls));
        return 0;
    }
    // A path of any bytes but NUL, each segment not "." or "..", which a URL folds away.
    QByteArray path = "/" + bytes;
    path.replace('\0', 'x');
    for (const QByteArray& segment : path.split('/'))
        if (segment == "." || segment == "..") return 0;
    const QUrl url(QStringLiteral("file://") + QString::fromLatin1(path.toPercentEncoding("/")));
    const std::string file = DroppedFile({url});
    CheckFound(file);
    Check(file == path.toStdString(), "a path comes back byte for byte");
    return 0;
}
