/*
 * Checks two text steps by tables of inputs and expected outputs. The first turns an article
 * number, however it is typed, into one comparable key. The second splits a free query into search
 * terms, drops the stop words, and writes the rest as FTS5 prefix phrases. The tables fix the
 * order in which prefixes are removed and the way characters are counted.
 */
#include "codes/numero.h"

#include <gtest/gtest.h>

#include "codes/termes.h"

namespace ordalis::codes {
namespace {

// The prefix "ARTICLE" goes first, then "ART.", each at most once: "ARTICLE ART. 5" gives "5",
// while "art. article 5" keeps "ARTICLE5". No word boundary is needed, so "Articles 3" leaves
// "S3".
TEST(NormaliserNum, FormesNormales) {
  struct Cas { std::string donne, attendu; };
  const Cas cas[] = {
      {"art. 1240", "1240"},
      {"Article L. 1235-3", "L1235-3"},
      {"article premier", "1ER"},
      {"1er", "1ER"},
      {"R.*5 bis", "R5BIS"},
      {"art 5", "ART5"},          // « ART » sans point reste
      {"Articles 3", "S3"},
      {"Article", ""},
      {"", ""},
      {"ARTICLE ART. 5", "5"},     // les deux préfixes, dans cet ordre
      {"art. article 5", "ARTICLE5"},
      {"  \t L1235-3 \n", "L1235-3"},
      {"premier premier", "1ER1ER"},
      {"\u00A0art.\u2003L.\u202F1235-3\u3000", "L1235-3"},  // blancs Unicode, hors ASCII
      {"straße", "STRASSE"},                              // casse complète
      {"Article\u00A0premier", "1ER"},
      {"annexe é", "ANNEXEÉ"},
  };
  for (const Cas& c : cas) EXPECT_EQ(normaliser_num(c.donne), c.attendu) << "« " << c.donne << " »";
}

// Unlike the normalised key, this form keeps the case: "bis" stays in lower case.
TEST(NormaliserNum, GarderNumOteBlancsEtoilesEtPoints) {
  EXPECT_EQ(garder_num("R.* 5\u00A0bis"), "R5bis");
}

TEST(TermesRecherche, Decoupage) {
  using V = std::vector<std::string>;
  struct Cas { std::string q; V attendu; };
  const Cas cas[] = {
      {"Responsabilité du fait des choses", {"responsabilité", "fait", "choses"}},
      {"RESPONSABILITÉ", {"responsabilité"}},
      {"où", {"où"}},                        // deux caractères, trois octets : gardé
      {"--a--", {}},
      {"l'art du", {}},
      {"le la de du un et ou au en les des une aux art article", {}},
      {"code", {"code"}},
      {"1235-3", {"1235-3"}},
      {"-salarié- ; licenciement!", {"salarié", "licenciement"}},
      {"ΟΔΟΣ", {"οδος"}},                    // sigma final
      {"Ⅻe siècle ½", {"ⅻe", "siècle"}},      // Nl gardé ; ½ (No) seul ne fait qu'un caractère
      {"", {}},
  };
  for (const Cas& c : cas) EXPECT_EQ(termes_recherche(c.q), c.attendu) << "« " << c.q << " »";
}

TEST(TermesRecherche, MotVide) {
  EXPECT_TRUE(mot_vide("a"));
  EXPECT_TRUE(mot_vide("é"));
  EXPECT_TRUE(mot_vide("article"));
  EXPECT_FALSE(mot_vide("où"));
  EXPECT_FALSE(mot_vide("code"));
  // Callers must lower the case of a word before asking.
  EXPECT_FALSE(mot_vide("Le"));  // comparé octet par octet
}

TEST(TermesRecherche, EcritureFts) {
  EXPECT_EQ(terme_fts("fait"), "\"fait\"*");
  // A quote inside a term is removed, not doubled, so it cannot close the FTS5 phrase early.
  EXPECT_EQ(terme_fts("a\"b"), "\"ab\"*");
  EXPECT_EQ(requete_fts("Responsabilité du fait des choses"), "\"responsabilité\"* \"fait\"* \"choses\"*");
  EXPECT_EQ(requete_fts("l'art du"), "");
}

}  // namespace
}  // namespace ordalis::codes
