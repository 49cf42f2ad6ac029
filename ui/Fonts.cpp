/*
 * Registers two font files when they exist and maps two family names onto installed substitutes.
 * MemoFont then asks for one of those names, so it resolves through the substitutes when that
 * family is absent. The substitutions must be installed before fonts are resolved.
 */
#include "ui/Fonts.h"

#include <QFile>
#include <QFont>
#include <QFontDatabase>
#include <QStringList>

void InstallFontSubstitutes() {
    const QStringList files{QStringLiteral("/usr/share/wine/fonts/tahoma.ttf"),
                            QStringLiteral("/usr/share/wine/fonts/tahomabd.ttf")};
    for (const QString& file : files)
        if (QFile::exists(file)) QFontDatabase::addApplicationFont(file);
    QFont::insertSubstitutions(QStringLiteral("Lucida Console"),
                               {QStringLiteral("Go Mono"), QStringLiteral("DejaVu Sans Mono")});
    QFont::insertSubstitutions(QStringLiteral("MS Sans Serif"),
                               {QStringLiteral("Tahoma"), QStringLiteral("DejaVu Sans")});
}

QFont MemoFont() {
    QFont f(QStringLiteral("Lucida Console"));
    // Pixel size, unlike point size, keeps the same height whatever the screen's DPI.
    f.setPixelSize(11);
    f.setStyleHint(QFont::Monospace);
    f.setFixedPitch(true);
    return f;
}
