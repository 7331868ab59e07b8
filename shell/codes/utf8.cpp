#include "codes/utf8.h"

#include <string>

namespace ordalis::codes {

std::optional<std::size_t> premiere_faute_utf8(std::string_view s) {
  const auto* o = reinterpret_cast<const unsigned char*>(s.data());
  const std::size_t n = s.size();
  std::size_t i = 0;
  while (i < n) {
    unsigned char c = o[i];
    if (c < 0x80) {
      ++i;
      continue;
    }
    std::size_t longueur;
    unsigned char min2 = 0x80, max2 = 0xBF;  // bornes du 2e octet, qui écartent formes longues et demi-codets
    if (c >= 0xC2 && c <= 0xDF) {
      longueur = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
      longueur = 3;
      if (c == 0xE0) min2 = 0xA0;
      if (c == 0xED) max2 = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      longueur = 4;
      if (c == 0xF0) min2 = 0x90;
      if (c == 0xF4) max2 = 0x8F;
    } else {
      return i;
    }
    if (i + longueur > n) return i;
    if (o[i + 1] < min2 || o[i + 1] > max2) return i;
    for (std::size_t k = 2; k < longueur; ++k) {
      if ((o[i + k] & 0xC0) != 0x80) return i;
    }
    i += longueur;
  }
  return std::nullopt;
}

Statut valider_utf8(std::string_view octets) {
  auto faute = premiere_faute_utf8(octets);
  if (!faute) return Statut::ok();
  return Statut::erreur("texte UTF-8 invalide à l'octet " + std::to_string(*faute));
}

}  // namespace ordalis::codes
