/*
 * Accepts a backup name only if its length, both ends and every byte pass; slashes are refused, so
 * a name cannot add a path level.
 */
#include "donnees/nom_copie.h"

namespace ordalis::donnees {

bool nom_de_copie_valide(std::string_view nom) {
  constexpr std::string_view kPrefixe = "ordalis-auto-", kSuffixe = ".json";
  if (nom.size() < 13 || nom.size() > 59) return false;
  if (!nom.starts_with(kPrefixe) || !nom.ends_with(kSuffixe)) return false;
  for (char c : nom) {
    bool permis = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.';
    if (!permis) return false;
  }
  return true;
}

}  // namespace ordalis::donnees
