// Les quelques règles Unicode (ICU) dont l'index a besoin, sur des textes UTF-8.
#pragma once

#include <string>
#include <string_view>

namespace ordalis::codes {

// Décodage UTF-8 en points de code ; une séquence invalide devient U+FFFD.
std::u32string vers_u32(std::string_view utf8);
std::string vers_utf8(std::u32string_view texte);

bool est_blanc(char32_t c);           // propriété White_Space
bool est_alphanumerique(char32_t c);  // Alphabetic, ou catégorie Nd, Nl, No

// Casse par défaut d'Unicode, correspondances complètes (ß → SS ; sigma final en minuscule).
std::u32string majuscules(std::u32string_view texte);
std::u32string minuscules(std::u32string_view texte);

}  // namespace ordalis::codes
