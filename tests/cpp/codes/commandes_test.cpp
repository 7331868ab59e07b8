/*
 * Runs the index commands as a caller would, from an Appel holding JSON arguments or a text body
 * to the JSON answer or the error text. The fixture ties the commands to a real SQLite file in a
 * temporary folder, so what one call indexes is what the next call searches or lists. The tests
 * cover refused arguments, indexing followed by search, compressed packs read from disk, and a
 * database that has to be restarted empty. State builds up within a test, so the order of the
 * calls matters there.
 */
#include "codes/commandes.h"

#include <gtest/gtest.h>

#include "codes/outils.h"
#include "plateforme/linux/fichiers_posix.h"

namespace ordalis::codes {
namespace {

using essai::DossierTemporaire;
using essai::FauxEmplacements;
using pont::Appel;
using pont::Json;

// One section and one article, so a successful indexing of this text answers 1. The article's last
// value, 0, points at the section Livre, which is where the titles of a search hit come from.
const char* const kCode = R"({"slug":"code-civil","version":"2026-01-01","sections":[["Livre",-1]],)"
                          R"("articles":[["1240","Tout fait quelconque de l'homme",null,null,0]]})";

// The order of the members matters: emplacements takes its path from dossier, and services is
// built from emplacements and base. Destruction runs the other way, so the base goes before the
// temporary folder.
class Commandes : public ::testing::Test {
 protected:
  DossierTemporaire dossier;
  FauxEmplacements emplacements{dossier.chemin()};
  BaseCodes base{plateforme::fichiers_posix(), [this]() { return emplacements.dossier_donnees(); }};
  ServicesCodes services{emplacements, base, plateforme::fichiers_posix()};

  // The two helpers fill different fields of Appel: this one sets the JSON arguments and leaves
  // the body empty, avec_corps does the reverse.
  static Appel avec(const char* commande, Json arguments) {
    return Appel{commande, std::move(arguments), std::nullopt, {}, true};
  }
  static Appel avec_corps(const char* commande, std::string corps) {
    return Appel{commande, std::nullopt, std::move(corps), {}, true};
  }
};

TEST_F(Commandes, ArgumentsRefusesAvantToutAccesALIndex) {
  struct Cas { Json arguments; };
  // The cases are a negative limit, two floating-point limits, missing slugs, a numeric numero and
  // a missing q. 1e2 is a double in C++, so it is refused although its value is the whole number
  // 100.
  const Cas cas[] = {
      {{{"q", "x"}, {"slugs", Json::array()}, {"limite", -1}}},
      {{{"q", "x"}, {"slugs", Json::array()}, {"limite", 1.5}}},
      {{{"q", "x"}, {"slugs", Json::array()}, {"limite", 1e2}}},
      {{{"q", "x"}, {"limite", 5}}},
      {{{"q", "x"}, {"numero", 5}, {"slugs", Json::array()}, {"limite", 5}}},
      {{{"numero", "1"}, {"slugs", Json::array()}, {"limite", 5}}},
  };
  for (const Cas& c : cas) {
    auto r = codes_chercher(services, avec("codes_chercher", c.arguments));
    ASSERT_FALSE(r.est_ok()) << c.arguments.dump();
    EXPECT_NE(r.texte().find("codes_chercher"), std::string::npos) << r.texte();
  }
  EXPECT_FALSE(codes_indexer_pack(services, avec("codes_indexer_pack", {{"slug", 5}})).est_ok());
  EXPECT_FALSE(codes_lire_pack(services, avec("codes_lire_pack", Json::object())).est_ok());
  // The byte offset counts from 0, unlike the columns of JSON errors: nine bytes come before \xFF,
  // hence octet 9.
  EXPECT_EQ(codes_indexer(services, avec_corps("codes_indexer", "{\"slug\":\"\xFF\"}")).texte(),
            "texte UTF-8 invalide à l'octet 9");
  EXPECT_EQ(codes_indexer_pack(services, avec("codes_indexer_pack", {{"slug", "../x"}})).texte(), "nom de code invalide");
  // The counter covers all the calls above, including the slug ../x: a command that asked for the
  // data folder before checking its arguments would make it non-zero.
  EXPECT_EQ(emplacements.ouvertures_dossier, 0);
}

TEST_F(Commandes, IndexerChercherEtat) {
  EXPECT_EQ(codes_index_etat(services, avec("codes_index_etat", Json::object())).valeur().dump(), "{}");
  EXPECT_EQ(codes_indexer(services, avec_corps("codes_indexer", kCode)).valeur().dump(), "1");
  // Une chaîne JSON est le texte ; un autre JSON est réécrit en texte.
  EXPECT_EQ(codes_indexer(services, Appel{"codes_indexer", Json(kCode), std::nullopt, {}, true}).valeur().dump(), "1");
  auto objet = Json::parse(kCode);
  objet["slug"] = "autre";
  EXPECT_EQ(codes_indexer(services, avec("codes_indexer", objet)).valeur().dump(), "1");
  // This failed call sits between the successes and the state check, which must still list just
  // the two codes indexed before it.
  EXPECT_EQ(codes_indexer(services, avec_corps("codes_indexer", R"(["s","v",[]])")).texte(),
            "code illisible : invalid length 3, expected struct Code with 4 elements at line 1 column 12");
  EXPECT_EQ(codes_index_etat(services, avec("codes_index_etat", Json::object())).valeur().dump(),
            R"({"autre":"2026-01-01","code-civil":"2026-01-01"})");

  auto hits = codes_chercher(services, avec("codes_chercher", {{"q", "homme"}, {"numero", nullptr},
                                                               {"slugs", {"code-civil"}}, {"limite", 10}}));
  ASSERT_TRUE(hits.est_ok()) << hits.texte();
  ASSERT_EQ(hits.valeur().size(), 1u);
  // The bytes \x01 and \x02 surround the matched word. A C++ hex escape runs on as long as hex
  // digits follow; here the h of homme ends it.
  EXPECT_EQ(hits.valeur()[0]["extrait"], "Tout fait quelconque de l'\x01homme\x02");
  EXPECT_EQ(hits.valeur()[0]["titres"], "Livre");
  auto num = codes_chercher(services, avec("codes_chercher", {{"q", "x"}, {"numero", "art. 1240"},
                                                              {"slugs", Json::array()}, {"limite", 0}}));
  // The word x is not in the article, so both hits come from the number, found in spite of the
  // prefix "art.". The empty slugs list searches both indexed codes, and a limit of 0 does not
  // remove these hits.
  EXPECT_EQ(num.valeur().size(), 2u);
}

TEST_F(Commandes, PackLuEtIndexeSousSonPropreSlug) {
  essai::ecrire_fichier(emplacements.dossier_packs() / "code-civil.json.gz", essai::gzip(kCode));
  auto texte = codes_lire_pack(services, avec("codes_lire_pack", {{"slug", "code-civil"}}));
  ASSERT_TRUE(texte.valeur().is_string()) << texte.valeur().dump();  // le texte du pack, tel quel
  EXPECT_EQ(texte.valeur().get<std::string>(), kCode);
  EXPECT_EQ(codes_indexer_pack(services, avec("codes_indexer_pack", {{"slug", "code-civil"}})).valeur().dump(), "1");
  EXPECT_EQ(codes_lire_pack(services, avec("codes_lire_pack", {{"slug", "inconnu"}})).texte(), "absent");

  // Un pack qui porte un autre slug est refusé, et l'index reste tel quel.
  std::string autre = kCode;
  // The file name stays code-civil while the slug inside becomes code-penal; both have 10
  // characters, and the text holds the slug once.
  autre.replace(autre.find("code-civil"), 10, "code-penal");
  essai::ecrire_fichier(emplacements.dossier_packs() / "code-civil.json.gz", essai::gzip(autre));
  EXPECT_EQ(codes_indexer_pack(services, avec("codes_indexer_pack", {{"slug", "code-civil"}})).texte(),
            "fichier inattendu");
  EXPECT_EQ(codes_index_etat(services, avec("codes_index_etat", Json::object())).valeur().dump(),
            R"({"code-civil":"2026-01-01"})");
  // The state lists versions, so the article table is checked on its own: no row of the refused
  // pack may remain in it.
  EXPECT_EQ(essai::lignes(base, "SELECT DISTINCT slug FROM art"), "code-civil");
}

// Une base illisible reprise vide : la première réponse de l'état le dit, pour que la page l'annonce
// en réindexant ; les suivantes n'en disent plus rien.
TEST_F(Commandes, EtatDitUneFoisQueLIndexAEteReprisVide) {
  // sqlite3_open creates a missing file but not a missing folder, so the folder must exist first.
  std::filesystem::create_directories(dossier.chemin() / "donnees");
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open((dossier.chemin() / "donnees" / "codes.sqlite").c_str(), &db), SQLITE_OK);
  // This is a valid SQLite file, but art is a plain table with a single column, not the table that
  // the index searches.
  ASSERT_EQ(sqlite3_exec(db, "CREATE TABLE art (texte); CREATE TABLE codes (slug, version);"
                             "INSERT INTO codes VALUES ('code-civil', '2026-01-01');",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(db);
  const Appel etat = avec("codes_index_etat", Json::object());
  // The flag travels in the same object as the versions, under a key starting with #. The old
  // code-civil row is gone, so nothing else is listed.
  EXPECT_EQ(codes_index_etat(services, etat).valeur().dump(), R"({"#reconstruit":true})");
  EXPECT_EQ(codes_index_etat(services, etat).valeur().dump(), "{}");
  EXPECT_EQ(codes_indexer(services, avec_corps("codes_indexer", kCode)).valeur().dump(), "1");
  EXPECT_EQ(codes_index_etat(services, etat).valeur().dump(), R"({"code-civil":"2026-01-01"})");
}

}  // namespace
}  // namespace ordalis::codes
