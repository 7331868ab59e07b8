/*
 * Runs the secret commands against an in-memory keyring, so no platform service takes part. Each
 * test builds its own store, wraps the arguments in a call and flattens the reply to one string,
 * so that success and failure compare the same way. The store's call counter shows whether a
 * command reached it, and its failure text simulates a broken keyring.
 */
#include "donnees/secrets.h"

#include <gtest/gtest.h>

#include "faux/coffre_memoire.h"

namespace ordalis::donnees {
namespace {

using pont::Appel;
using pont::Json;

Appel avec(const char* commande, Json arguments) {
  Appel a;
  a.commande = commande;
  a.arguments = std::move(arguments);
  return a;
}
// A success is dumped as JSON, so stored text comes back quoted and an absent value reads null. No
// JSON begins with ERREUR, so the two outcomes cannot be confused.
std::string texte(const pont::Reponse& r) { return r.est_ok() ? r.valeur().dump() : "ERREUR: " + r.texte(); }

const char* kTropLong = "ERREUR: Attribute 'password encoded as UTF-16' is longer than platform limit of 2560 chars";

// One emoji is four UTF-8 bytes but two UTF-16 units, so 640 of them make 1280 units, or 2560
// bytes: exactly the limit.
std::string emojis(int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += "😀";
  return s;
}

TEST(Secrets, EcrirePuisLire) {
  faux::CoffreMemoire coffre;
  struct Cas { std::string compte, valeur, ecrit, relu; };
  // The rows share one store and their order matters: the refused 1281-letter write must read back
  // the 1280 letters of the row before it.
  const Cas cas[] = {
      {"cles-ia", R"({"openai":"sk-1"})", "null", R"("{\"openai\":\"sk-1\"}")"},
      {"mdp-copies", " a b ", "null", R"(" a b ")"},           // rangé sans rognage
      {"mdp-copies", "  {}  ", "null", "null"},                 // supprime
      {"mdp-copies", "", "null", "null"},                       // supprimer un absent réussit
      {"mdp-copies", "\u3000\u00a0", "null", "null"},           // espaces Unicode seulement
      {"mdp-copies", std::string(1280, 'a'), "null", Json(std::string(1280, 'a')).dump()},
      {"mdp-copies", std::string(1281, 'a'), kTropLong, Json(std::string(1280, 'a')).dump()},  // l'ancien reste
      {"mdp-copies", emojis(640), "null", Json(emojis(640)).dump()},
      {"mdp-copies", emojis(640) + "a", kTropLong, Json(emojis(640)).dump()},
      {"mdp-copies", std::string("a\0b", 3), "null", R"("a\u0000b")"},
  };
  for (const Cas& c : cas) {
    // A deletion also answers null, so the read that follows is what tells it from a stored value.
    EXPECT_EQ(texte(secret_ecrire(coffre, avec("secret_ecrire", {{"compte", c.compte}, {"valeur", c.valeur}}))), c.ecrit)
        << c.valeur.substr(0, 20);
    EXPECT_EQ(texte(secret_lire(coffre, avec("secret_lire", {{"compte", c.compte}}))), c.relu) << c.valeur.substr(0, 20);
  }
}

TEST(Secrets, ComptesInconnus) {
  faux::CoffreMemoire coffre;
  for (const char* compte : {"MDP-COPIES", "mdp-copies ", "autre", ""}) {
    EXPECT_EQ(texte(secret_lire(coffre, avec("secret_lire", {{"compte", compte}}))), "ERREUR: élément inconnu") << compte;
    EXPECT_EQ(texte(secret_ecrire(coffre, avec("secret_ecrire", {{"compte", compte}, {"valeur", "x"}}))),
              "ERREUR: élément inconnu") << compte;
  }
  // An unknown account must be refused before the keyring is touched.
  EXPECT_EQ(coffre.appels, 0);
}

TEST(Secrets, ElementIllisibleEtPannes) {
  faux::CoffreMemoire coffre;
  // Placed straight in the map, bypassing the write command; the byte FF never occurs in UTF-8.
  coffre.elements["mdp-copies"] = "\xff";
  EXPECT_EQ(texte(secret_lire(coffre, avec("secret_lire", {{"compte", "mdp-copies"}}))), "ERREUR: Data is not UTF-8 encoded");
  // Une panne du trousseau n'est jamais lue comme « pas de mot de passe ».
  coffre.panne = "Couldn't access platform secure storage: no bus";
  EXPECT_EQ(texte(secret_lire(coffre, avec("secret_lire", {{"compte", "mdp-copies"}}))),
            "ERREUR: Couldn't access platform secure storage: no bus");
  EXPECT_EQ(texte(secret_ecrire(coffre, avec("secret_ecrire", {{"compte", "cles-ia"}, {"valeur", "{}"}}))),
            "ERREUR: Couldn't access platform secure storage: no bus");
}

TEST(Secrets, ArgumentsManquants) {
  faux::CoffreMemoire coffre;
  EXPECT_NE(texte(secret_lire(coffre, avec("secret_lire", Json::object()))).find("compte"), std::string::npos);
  // The account is valid here, so the error has to name the value instead.
  EXPECT_NE(texte(secret_ecrire(coffre, avec("secret_ecrire", {{"compte", "cles-ia"}}))).find("valeur"), std::string::npos);
  EXPECT_EQ(coffre.appels, 0);
}

}  // namespace
}  // namespace ordalis::donnees
