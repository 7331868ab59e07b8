/*
 * Runs a table of file names through nom_de_copie_valide, covering the fixed prefix and suffix,
 * the length limits and the characters allowed between them.
 */
#include "donnees/nom_copie.h"

#include <gtest/gtest.h>

#include <string>

namespace ordalis::donnees {
namespace {

TEST(NomDeCopie, Validite) {
  struct Cas { std::string nom; bool valide; };
  // The prefix takes 13 bytes and the suffix 5, so 41 letters give 59, the longest accepted, and
  // 42 give 60, refused. The middle need not be a date, but underscore, percent, blanks, dots,
  // slashes and accented letters are rejected.
  const Cas cas[] = {
      {"ordalis-auto-2025-03-14.json", true},
      {"ordalis-auto-.json", true},                                // 18 octets, le plus court
      {"ordalis-auto-" + std::string(41, 'a') + ".json", true},    // 59 octets
      {"ordalis-auto-" + std::string(42, 'a') + ".json", false},   // 60 octets
      {"ordalis-auto-vieux.json", true},
      {"Ordalis-auto-x.json", false},                              // préfixe en capitales
      {"ordalis-auto-x.JSON", false},                              // suffixe en capitales
      {"ordalis-auto-2025_03.json", false},
      {"ordalis-auto-2025%2D03.json", false},                      // encodé, jamais décodé
      {"ordalis-auto-a b.json", false},
      {"ordalis-auto-a\tb.json", false},
      {"../ordalis-auto-x.json", false},
      {"ordalis-auto-../x.json", false},
      {"ordalis-auto-é.json", false},                              // lettre hors ASCII
      {"ordalis-auto-", false},
      {"sauvegarde-2024-05-01.json", false},
      {"", false},
  };
  // Printing the name identifies the failing row.
  for (const Cas& c : cas) EXPECT_EQ(nom_de_copie_valide(c.nom), c.valide) << c.nom;
}

}  // namespace
}  // namespace ordalis::donnees
