/*
 * Turns the position of the first UTF-8 fault, if any, into an error status.
 */
#include "codes/utf8.h"

#include <string>

namespace ordalis::codes {

Statut valider_utf8(std::string_view octets) {
  auto faute = premiere_faute_utf8(octets);
  if (!faute) return Statut::ok();
  return Statut::erreur("texte UTF-8 invalide à l'octet " + std::to_string(*faute));
}

}  // namespace ordalis::codes
