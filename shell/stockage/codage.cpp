#include "stockage/codage.h"

#include <cstdint>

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

bool est_utf8(std::string_view octets) {
  std::size_t i = 0;
  while (i < octets.size()) {
    std::size_t invalide = 0;
    const std::size_t n = caractere(octets, i, invalide);
    if (n == 0) return false;
    i += n;
  }
  return true;
}

std::string decoder_pourcent(std::string_view octets) {
  std::string brut = decoder_pourcent_brut(octets);
  return est_utf8(brut) ? brut : utf8_remplace(brut);
}

std::string decoder_pourcent_brut(std::string_view octets) {
  std::string brut;
  brut.reserve(octets.size());
  for (std::size_t i = 0; i < octets.size(); ++i) {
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
