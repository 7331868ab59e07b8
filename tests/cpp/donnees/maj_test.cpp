/*
 * Checks the update lookup from the bottom up: first version parts, then the comparison against
 * installed version 1.3.1, then whole feeds, and last the command run through a fake HTTPS client.
 * Results are compared as serialized text, so key order and exact values both count.
 */
#include "donnees/maj.h"

#include <gtest/gtest.h>

#include "faux/client_https_faux.h"

namespace ordalis::donnees {
namespace {

using pont::Json;

// Folds success and failure into one string, so a single EXPECT_EQ covers both outcomes.
std::string texte(const pont::Reponse& r) { return r.est_ok() ? r.valeur().dump() : "ERREUR: " + r.texte(); }

const ReglagesMaj kReglages{"https://127.0.0.1:4443/Ordalis-Site/", "1.3.1"};
// Must stay below kReglages, since globals in one file initialize in order. In R"( the letter is
// the raw-string prefix, not this variable.
const std::string R = kReglages.racine;

TEST(Version, Parties) {
  struct Cas { std::string morceau; std::uint64_t attendu; };
  // One sign and outer spaces, even a no-break space, are accepted; other text counts as 0, as
  // does anything above the 64-bit maximum. The "7" is a separate literal because \xa07 would be
  // read as one escape.
  const Cas cas[] = {
      {"3", 3}, {" 4 ", 4}, {"+4", 4}, {"\xc2\xa0" "7", 7}, {"", 0}, {"+", 0}, {"-", 0}, {"-1", 0},
      {"2-beta", 0}, {"beta2", 0}, {"++1", 0}, {"1 2", 0}, {"18446744073709551615", 18446744073709551615ull},
      {"18446744073709551616", 0}, {"٣", 0},
  };
  for (const Cas& c : cas) EXPECT_EQ(partie_version(c.morceau), c.attendu) << c.morceau;
  // An empty piece still yields a 0, so the list is never empty here and a trailing dot adds a
  // part.
  EXPECT_EQ(decouper_version(""), (std::vector<std::uint64_t>{0}));
  EXPECT_EQ(decouper_version("1.3."), (std::vector<std::uint64_t>{1, 3, 0}));
  EXPECT_EQ(decouper_version("1..3"), (std::vector<std::uint64_t>{1, 0, 3}));
}

TEST(Version, NouvelleContre131) {
  struct Cas { std::string version; bool nouvelle; };
  const Cas cas[] = {
      {"1.3", false}, {"1.3.1", false}, {"beta2", false}, {"-1.4", false}, {"1.3.18446744073709551616", false},
      {"1.3.1-beta", false}, {"1.3.0", false}, {"1.10", true}, {"+1.4", true}, {"1.3.1.", true}, {"1.3.1.0", true},
      {"1.4", true}, {" 1 . 4 ", true}, {"2", true},
  };
  for (const Cas& c : cas) {
    auto r = lire_resultat_maj(Json({{"version", c.version}}).dump(), kReglages);
    ASSERT_TRUE(r.est_ok()) << c.version;
    EXPECT_EQ(r.valeur()["nouvelle"], c.nouvelle) << c.version;
  }
}

TEST(Flux, Champs) {
  Json quinze = Json::array();
  for (int i = 1; i <= 15; ++i) quinze.push_back("n" + std::to_string(i));
  // Only the first 12 of the 15 notes are expected back.
  Json douze(quinze.begin(), quinze.begin() + 12);
  struct Cas { Json flux; std::string attendu; };
  // A link outside the root, even by letter case, falls back to the root; wrongly typed fields
  // become empty.
  const Cas cas[] = {
      {{{"version", "1.3.1.0"}, {"lien", R + "dl.html"}, {"date", "2025-06-01"}, {"nouveautes", quinze}},
       pont::JsonOrdonne::parse(R"({"courante":"1.3.1","derniere":"1.3.1.0","nouvelle":true,"date":"2025-06-01","nouveautes":)" +
                                douze.dump() + R"(,"lien":")" + R + R"(dl.html"})").dump()},
      {{{"version", " 1 . 4 "}, {"lien", "https://127.0.0.1:4443/ordalis-site/x"}, {"nouveautes", {"a", 2, "b"}}, {"date", 7}},
       R"({"courante":"1.3.1","derniere":" 1 . 4 ","nouvelle":true,"date":"","nouveautes":["a","b"],"lien":")" + R + "\"}"},
      {{{"version", "1.3"}, {"lien", "https://autre.fr/Ordalis-Site/x"}, {"nouveautes", "a"}},
       R"({"courante":"1.3.1","derniere":"1.3","nouvelle":false,"date":"","nouveautes":[],"lien":")" + R + "\"}"},
      {{{"version", "1.4"}, {"lien", R.substr(0, R.size() - 1)}},  // plus court que la racine
       R"({"courante":"1.3.1","derniere":"1.4","nouvelle":true,"date":"","nouveautes":[],"lien":")" + R + "\"}"},
  };
  for (const Cas& c : cas) EXPECT_EQ(texte(lire_resultat_maj(c.flux.dump(), kReglages)), c.attendu) << c.flux;
}

TEST(Flux, Illisible) {
  // Valid when whole; cutting at 100000 bytes leaves the string unclosed.
  std::string long_json = R"({"version":"1.4","x":")" + std::string(100000, 'a') + "\"}";
  for (std::string corps : {std::string("[]"), std::string(R"({"version":1})"), std::string("{}"), std::string("pas du json"),
                            std::string("{\"version\":\"\xff\"}"), long_json.substr(0, 100000), std::string()}) {
    EXPECT_EQ(texte(lire_resultat_maj(corps, kReglages)), "ERREUR: réponse illisible") << corps.substr(0, 30);
  }
}

TEST(Flux, CommandeDemandeLeFluxEtPasseLesErreurs) {
  faux::ClientHttpsFaux client(std::string(R"({"version":"1.3.1"})"));
  pont::Appel a;
  a.commande = "maj_verifier";
  EXPECT_EQ(texte(maj_verifier(client, kReglages, a)),
            R"({"courante":"1.3.1","derniere":"1.3.1","nouvelle":false,"date":"","nouveautes":[],"lien":")" + R + "\"}");
  EXPECT_EQ(client.demandee, R + "logiciels/version.json");
  // The transport error must come through unchanged, not as "réponse illisible".
  faux::ClientHttpsFaux en_panne(Statut::erreur("Could not resolve host: x"));
  EXPECT_EQ(texte(maj_verifier(en_panne, kReglages, a)), "ERREUR: Could not resolve host: x");
}

}  // namespace
}  // namespace ordalis::donnees
