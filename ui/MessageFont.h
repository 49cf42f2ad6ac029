#pragma once
// The window font follows the system's message font, scaled as the window
// was designed.
#include <QFont>
#include <QString>

#include <optional>

struct TMessageFont {
    int height = 0; // negative: character height in pixels
    QString face;
};

// The platform's message-box font, or nothing when the platform cannot say.
std::optional<TMessageFont> QueryMessageFont();

// Applies the answer of the query: size := round(-0.75 x height), halves to
// even, in the message font's face; without an answer the size is the font's
// own point size and the face "Tahoma". At 72 pixels per inch the size is
// the character height in pixels.
void UseMessageFont(QFont& font, const std::optional<TMessageFont>& answer);
void UseMessageFont(QFont& font);
