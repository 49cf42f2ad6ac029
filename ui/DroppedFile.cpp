/*
 * Returns the percent-decoded path bytes of the first local file URL whose path is absolute and
 * holds no NUL, else an empty string.
 */
#include "ui/DroppedFile.h"

#include <QByteArray>

std::string DroppedFile(const QList<QUrl>& urls) {
    for (const QUrl& url : urls) {
        if (!url.isLocalFile() || url.toLocalFile().isEmpty()) continue;
        std::string file =
            QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1()).toStdString();
        if (file.starts_with('/') && file.find('\0') == std::string::npos) return file;
    }
    return {};
}
