#include "stockage/codage.h"

#include <cstdint>
#include <cstring>

namespace ordalis::stockage {

namespace {

constexpr std::string_view kRemplacement = "\xEF\xBF\xBD";

int valeur_hexa(unsigned char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Longueur du caractère UTF-8 valide qui commence en `i`, ou 0 ; dans ce cas `invalide` reçoit la
// longueur de la plus longue sous-partie à remplacer par un seul U+FFFD (au moins 1).
std::size_t caractere(std::string_view s, std::size_t i, std::size_t& invalide) {
  const auto o = [&](std::size_t j) { return static_cast<unsigned char>(s[j]); };
  const unsigned char c = o(i);
  if (c < 0x80) return 1;
  std::size_t n;
  unsigned char bas = 0x80, haut = 0xBF;  // bornes du deuxième octet
  if (c >= 0xC2 && c <= 0xDF) {
    n = 2;
  } else if (c >= 0xE0 && c <= 0xEF) {
    n = 3;
    if (c == 0xE0) bas = 0xA0;
    if (c == 0xED) haut = 0x9F;  // pas de surrogat
  } else if (c >= 0xF0 && c <= 0xF4) {
    n = 4;
    if (c == 0xF0) bas = 0x90;
    if (c == 0xF4) haut = 0x8F;
  } else {
    invalide = 1;
    return 0;
  }
  std::size_t j = 1;
  for (; j < n && i + j < s.size(); ++j) {
    const unsigned char b = o(i + j);
    const bool ok = j == 1 ? (b >= bas && b <= haut) : (b >= 0x80 && b <= 0xBF);
    if (!ok) break;
  }
  if (j == n) return n;
  invalide = j;  // l'octet de tête et les suites déjà valides forment une seule séquence invalide
  return 0;
}

// La propriété White_Space d'Unicode.
bool espace(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

}  // namespace

std::string utf8_remplace(std::string_view octets) {
  std::string sortie;
  sortie.reserve(octets.size());
  std::size_t i = 0;
  while (i < octets.size()) {
    std::size_t invalide = 0;
    const std::size_t n = caractere(octets, i, invalide);
    if (n > 0) {
      sortie.append(octets.substr(i, n));
      i += n;
    } else {
      sortie.append(kRemplacement);
      i += invalide;
    }
  }
  return sortie;
}

std::optional<std::size_t> premiere_faute_utf8(std::string_view octets) {
  std::size_t i = 0;
  while (i < octets.size()) {
    // Presque tout est ASCII : huit octets d'un coup tant qu'aucun n'a le bit haut.
    while (i + 8 <= octets.size()) {
      std::uint64_t huit;
      std::memcpy(&huit, octets.data() + i, 8);
      if (huit & 0x8080808080808080ULL) break;
      i += 8;
    }
    if (i == octets.size()) break;
    std::size_t invalide = 0;
    const std::size_t n = caractere(octets, i, invalide);
    if (n == 0) return i;
    i += n;
  }
  return std::nullopt;
}

bool est_utf8(std::string_view octets) { return !premiere_faute_utf8(octets); }

std::optional<CaractereUtf8> caractere_utf8(std::string_view octets, std::size_t i) {
  std::size_t invalide = 0;
  const std::size_t n = caractere(octets, i, invalide);
  if (n == 0) return std::nullopt;
  const auto o = [&](std::size_t k) { return static_cast<unsigned char>(octets[i + k]); };
  // Les bits utiles de l'octet de tête, puis six par octet de suite.
  char32_t point = n == 1 ? o(0) : o(0) & (0x7Fu >> n);
  for (std::size_t k = 1; k < n; ++k) point = (point << 6) | (o(k) & 0x3Fu);
  return CaractereUtf8{n, point};
}

std::string_view rogner(std::string_view texte) {
  std::size_t debut = 0;
  while (debut < texte.size()) {
    auto c = caractere_utf8(texte, debut);
    if (!c || !espace(c->point)) break;
    debut += c->longueur;
  }
  std::size_t fin = texte.size();
  while (fin > debut) {
    // Recule au début du dernier caractère (au plus 4 octets).
    std::size_t d = fin - 1;
    while (d > debut && fin - d < 4 && (static_cast<unsigned char>(texte[d]) & 0xC0) == 0x80) --d;
    auto c = caractere_utf8(texte, d);
    if (!c || d + c->longueur != fin || !espace(c->point)) break;
    fin = d;
  }
  return texte.substr(debut, fin - debut);
}

std::string decoder_pourcent(std::string_view octets) {
  std::string brut = decoder_pourcent_brut(octets);
  return est_utf8(brut) ? brut : utf8_remplace(brut);
}

std::string decoder_pourcent_brut(std::string_view octets) {
  std::string brut;
  brut.reserve(octets.size());
  for (std::size_t i = 0; i < octets.size(); ++i) {
    // « % » suivi d'exactement deux chiffres hexadécimaux ; tout autre « % » reste tel quel.
    if (octets[i] == '%' && i + 2 < octets.size()) {
      const int h = valeur_hexa(static_cast<unsigned char>(octets[i + 1]));
      const int l = valeur_hexa(static_cast<unsigned char>(octets[i + 2]));
      if (h >= 0 && l >= 0) {
        brut.push_back(static_cast<char>(h * 16 + l));
        i += 2;
        continue;
      }
    }
    brut.push_back(octets[i]);
  }
  return brut;
}

std::string json_texte(std::string_view texte) {
  static constexpr char kHexa[] = "0123456789abcdef";
  std::string sortie;
  sortie.reserve(texte.size() + 2);
  sortie.push_back('"');
  for (const char ch : texte) {
    const auto c = static_cast<unsigned char>(ch);
    switch (c) {
      case '"': sortie += "\\\""; break;
      case '\\': sortie += "\\\\"; break;
      case 0x08: sortie += "\\b"; break;
      case 0x09: sortie += "\\t"; break;
      case 0x0A: sortie += "\\n"; break;
      case 0x0C: sortie += "\\f"; break;
      case 0x0D: sortie += "\\r"; break;
      default:
        if (c < 0x20) {
          sortie += "\\u00";
          sortie.push_back(kHexa[c >> 4]);
          sortie.push_back(kHexa[c & 0xF]);
        } else {
          sortie.push_back(ch);
        }
    }
  }
  sortie.push_back('"');
  return sortie;
}

}  // namespace ordalis::stockage
