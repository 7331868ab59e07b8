/*
 * Checks how a command reads what it was called with. The argument readers take the call and a
 * name and return a result, so a missing or badly typed argument becomes an error text rather than
 * an exception. A call carries either named JSON arguments or a raw body, and a reader meant for
 * one form fails on the other.
 */
#include "pont/appel.h"

#include <gtest/gtest.h>

namespace ordalis::pont {
namespace {

Appel avec(const char* commande, Json arguments) {
  Appel a;
  a.commande = commande;
  a.arguments = std::move(arguments);
  return a;
}

TEST(Arguments, TexteManquantOuMalType) {
  struct Cas { Json arguments; bool ok; };
  const Cas cas[] = {
      {{{"url", "https://x.fr"}}, true},
      {Json::object(), false},
      {{{"url", 3}}, false},
      {{{"url", nullptr}}, false},
      {{{"URL", "https://x.fr"}}, false},  // les noms sont sensibles à la casse
  };
  for (const Cas& c : cas) {
    auto r = lire_texte(avec("ouvrir_lien", c.arguments), "url");
    EXPECT_EQ(r.est_ok(), c.ok) << c.arguments.dump();
    if (!r.est_ok()) {
      // The text must name both the argument and the command, so that a refusal can be traced to
      // its call.
      EXPECT_NE(r.texte().find("url"), std::string::npos);
      EXPECT_NE(r.texte().find("ouvrir_lien"), std::string::npos);
    }
  }
}

TEST(Arguments, CleInconnueIgnoree) {
  auto r = lire_texte(avec("copie_lire", {{"nom", "x"}, {"autre", 1}}), "nom");
  ASSERT_TRUE(r.est_ok());
  EXPECT_EQ(r.valeur(), "x");
}

TEST(Arguments, OptionnelsListesEntiers) {
  Appel a = avec("codes_chercher", {{"q", "licenciement"}, {"numero", nullptr}, {"slugs", {"code-du-travail"}}, {"limite", 40}});
  // An explicit null and an absent name both succeed without a value; neither is an error.
  ASSERT_TRUE(lire_texte_optionnel(a, "numero").est_ok());
  EXPECT_FALSE(lire_texte_optionnel(a, "numero").valeur().has_value());
  EXPECT_FALSE(lire_texte_optionnel(a, "absent").valeur().has_value());
  EXPECT_EQ(lire_liste_textes(a, "slugs").valeur().size(), 1u);
  EXPECT_EQ(lire_entier(a, "limite").valeur(), 40u);
  // Numbers are neither wrapped nor rounded: -1 and 1.5 are refused, where 40 is accepted.
  EXPECT_FALSE(lire_entier(avec("codes_chercher", {{"limite", -1}}), "limite").est_ok());
  EXPECT_FALSE(lire_entier(avec("codes_chercher", {{"limite", 1.5}}), "limite").est_ok());
  // One element of the wrong type, here the 2, fails the whole list instead of being dropped.
  EXPECT_FALSE(lire_liste_textes(avec("codes_chercher", {{"slugs", {"a", 2}}}), "slugs").est_ok());
}

TEST(Arguments, BooleenOptionnel) {
  struct Cas { Json arguments; bool ok; };
  // The first case has no fin at all and succeeds, as null does; 1 and "oui" are not converted to
  // a boolean.
  const Cas cas[] = {
      {{{"texte", "t"}}, true}, {{{"fin", nullptr}}, true}, {{{"fin", true}}, true},
      {{{"fin", false}}, true}, {{{"fin", 1}}, false}, {{{"fin", "oui"}}, false},
  };
  for (const Cas& c : cas) {
    EXPECT_EQ(lire_booleen_optionnel(avec("codes_essai_rapport", c.arguments), "fin").est_ok(), c.ok)
        << c.arguments.dump();
  }
}

TEST(Arguments, CorpsBrutEtArgumentsNommesNeSeConfondentPas) {
  Appel nomme = avec("enregistrer", {{"x", 1}});
  EXPECT_FALSE(lire_corps(nomme).est_ok());
  Appel brut;
  brut.commande = "ouvrir_lien";
  brut.corps = std::string("https://x.fr");
  brut.entetes["X-Nom"] = "a.txt";
  EXPECT_FALSE(lire_texte(brut, "url").est_ok());
  ASSERT_TRUE(lire_corps(brut).est_ok());
  // Stored as X-Nom and found as x-nom: header lookup ignores case, unlike argument names.
  EXPECT_EQ(lire_entete(brut, "x-nom").value_or(""), "a.txt");
  EXPECT_FALSE(lire_entete(brut, "x-autre").has_value());
}

}  // namespace
}  // namespace ordalis::pont
