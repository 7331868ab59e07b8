/*
 * Scans the text once, tracking only the nesting depth and whether it is inside a string, and
 * stops at the first opening bracket beyond the limit.
 */
#include "pont/json_borne.h"

namespace ordalis::pont {

bool profondeur_json_permise(std::string_view texte, std::size_t maximum) {
  std::size_t profondeur = 0;
  bool dans_chaine = false;
  for (std::size_t i = 0; i < texte.size(); ++i) {
    const char c = texte[i];
    if (dans_chaine) {
      if (c == '\\') {
        ++i;  // le caractère échappé ne ferme rien
      } else if (c == '"') {
        dans_chaine = false;
      }
    } else if (c == '"') {
      dans_chaine = true;
    } else if (c == '{' || c == '[') {
      if (++profondeur > maximum) return false;
    } else if ((c == '}' || c == ']') && profondeur > 0) {
      // Unmatched closers are ignored at zero, so the unsigned depth cannot wrap.
      --profondeur;
    }
  }
  return true;
}

}  // namespace ordalis::pont
