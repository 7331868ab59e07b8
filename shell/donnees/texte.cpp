#include "donnees/texte.h"

namespace ordalis::donnees {

std::size_t unites_utf16(std::string_view utf8) {
  std::size_t unites = 0;
  for (unsigned char b : utf8) {
    if ((b & 0xC0) != 0x80) ++unites;  // début d'un caractère
    if ((b & 0xF8) == 0xF0) ++unites;  // au-delà du plan de base : une paire de substitution
  }
  return unites;
}

}  // namespace ordalis::donnees
