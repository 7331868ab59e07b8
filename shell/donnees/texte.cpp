#include "donnees/texte.h"

#include <cstdint>
#include <optional>

namespace ordalis::donnees {
namespace {

// Décode un caractère à partir de i ; sa longueur en octets, ou rien s'il est mal formé.
std::optional<std::size_t> caractere(std::string_view s, std::size_t i, char32_t& c) {
  auto o = [&](std::size_t k) { return static_cast<unsigned char>(s[i + k]); };
  unsigned char b = o(0);
  std::size_t n;
  char32_t min;
  if (b < 0x80) { c = b; return 1; }
  if ((b & 0xE0) == 0xC0) { n = 2; c = b & 0x1F; min = 0x80; }
  else if ((b & 0xF0) == 0xE0) { n = 3; c = b & 0x0F; min = 0x800; }
  else if ((b & 0xF8) == 0xF0) { n = 4; c = b & 0x07; min = 0x10000; }
  else return std::nullopt;
  if (i + n > s.size()) return std::nullopt;
  for (std::size_t k = 1; k < n; ++k) {
    if ((o(k) & 0xC0) != 0x80) return std::nullopt;
    c = (c << 6) | (o(k) & 0x3F);
  }
  if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return std::nullopt;
  return n;
}

bool espace(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000;
}

}  // namespace

std::string_view rogner(std::string_view texte) {
  std::size_t debut = 0;
  char32_t c;
  while (debut < texte.size()) {
    auto n = caractere(texte, debut, c);
    if (!n || !espace(c)) break;
    debut += *n;
  }
  std::size_t fin = texte.size();
  while (fin > debut) {
    // Recule au début du dernier caractère (au plus 4 octets).
    std::size_t d = fin - 1;
    while (d > debut && fin - d < 4 && (static_cast<unsigned char>(texte[d]) & 0xC0) == 0x80) --d;
    auto n = caractere(texte, d, c);
    if (!n || d + *n != fin || !espace(c)) break;
    fin = d;
  }
  return texte.substr(debut, fin - debut);
}

bool est_utf8(std::string_view octets) {
  char32_t c;
  for (std::size_t i = 0; i < octets.size();) {
    auto n = caractere(octets, i, c);
    if (!n) return false;
    i += *n;
  }
  return true;
}

std::size_t unites_utf16(std::string_view utf8) {
  std::size_t unites = 0;
  for (unsigned char b : utf8) {
    if ((b & 0xC0) != 0x80) ++unites;      // début d'un caractère
    if ((b & 0xF8) == 0xF0) ++unites;      // au-delà du plan de base : une paire de substitution
  }
  return unites;
}

}  // namespace ordalis::donnees
