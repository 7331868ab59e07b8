// Le classement de l'index : ordalis_rang rend au bit près le bm25 de FTS5, même quand la base
// change sous lui ; le texte gardé compressé se relit tel quel ; une base de l'ancienne forme est
// reprise vide.
#include "codes/classement.h"

#include <gtest/gtest.h>

#include "codes/indexation.h"
#include "codes/outils.h"
#include "plateforme/linux/fichiers_posix.h"
#include "codes/recherche.h"

namespace ordalis::codes {
namespace {

using essai::DossierTemporaire;
using nlohmann::json;

// Des articles de longueurs, de numéros et de titres variés, pour que chaque poids compte.
std::string code_varie(const std::string& slug, const std::string& version, int graine) {
  json sections = json::array({json::array({"Titre premier : du contrat", -1}), json::array({"Chapitre du bail", 0})});
  json articles = json::array();
  for (int i = 0; i < 60; ++i) {
    std::string texte = "Le contrat";
    for (int k = 0; k < (i * graine) % 17; ++k) texte += " de bail rural et de travail";
    if (i % 5 == 0) texte += " contrat contrats contractuel";
    articles.push_back({"L. " + std::to_string(i + graine), texte, "", "", i % 3 - 1});
  }
  return json{{"slug", slug}, {"version", version}, {"sections", sections}, {"articles", articles}}.dump();
}

// Toutes les lignes gardées (la limite dépasse leur nombre) : pour chaque ligne trouvée, le bm25 de
// FTS5 et celui d'ordalis_rang, qui doivent être égaux.
const std::string kRangTous = "ordalis_rang(art, 1000000, NULL, 0.0, 0.0, 2.0, 1.0, 5.0)";
std::string ecarts(BaseCodes& base, const std::string& requete) {
  return essai::lignes(base, "SELECT rowid, bm25(art, 0.0, 0.0, 2.0, 1.0, 5.0), " + kRangTous + " FROM art WHERE art MATCH '" +
                                 requete + "' AND bm25(art, 0.0, 0.0, 2.0, 1.0, 5.0) IS NOT " + kRangTous);
}

const char* const kRequetes[] = {"\"contrat\"*", "\"bail\"* \"rural\"*", "\"l\"* \"contrat\"*", "\"chapitre\"*",
                                 "\"travail\"", "\"contractuel\"* \"contrat\""};

TEST(Classement, Bm25AuBitPresMemeQuandLaBaseChange) {
  DossierTemporaire dossier;
  BaseCodes base(plateforme::fichiers_posix(), [&]() -> Resultat<Chemin> { return dossier.chemin(); });
  ASSERT_TRUE(tache_indexer(base, code_varie("a", "1", 3)).est_ok());
  ASSERT_TRUE(tache_indexer(base, code_varie("b", "1", 7)).est_ok());
  for (const char* q : kRequetes) EXPECT_EQ(ecarts(base, q), "") << q;
  ASSERT_NE(essai::lignes(base, std::string("SELECT count(*) FROM art WHERE art MATCH '") + kRequetes[0] + "'"), "0");

  // Réindexé par cette connexion : les lignes de « b », les dernières, reprennent les mêmes rowid
  // avec d'autres longueurs ; la table suit.
  const std::string rowids = essai::lignes(base, "SELECT min(rowid), max(rowid) FROM nums WHERE slug = 'b'");
  ASSERT_TRUE(tache_indexer(base, code_varie("b", "2", 11)).est_ok());
  ASSERT_EQ(essai::lignes(base, "SELECT min(rowid), max(rowid) FROM nums WHERE slug = 'b'"), rowids);
  for (const char* q : kRequetes) EXPECT_EQ(ecarts(base, q), "") << q;

  // Réindexé par une autre connexion (un autre processus, pour la base) : la table suit aussi.
  {
    BaseCodes autre(plateforme::fichiers_posix(), [&]() -> Resultat<Chemin> { return dossier.chemin(); });
    ASSERT_TRUE(tache_indexer(autre, code_varie("b", "3", 5)).est_ok());
  }
  ASSERT_EQ(essai::lignes(base, "SELECT min(rowid), max(rowid) FROM nums WHERE slug = 'b'"), rowids);
  for (const char* q : kRequetes) EXPECT_EQ(ecarts(base, q), "") << q;
  // Un code de 2 000 articles entre « b » et les autres, puis réduit à un seul : ses rowid laissent
  // un trou bien plus grand que le nombre de lignes, et la table suit toujours.
  auto milieu = [](int n) {
    json articles = json::array();
    for (int i = 0; i < n; ++i) articles.push_back({std::to_string(i), "contrat " + std::to_string(i), "", "", -1});
    return json{{"slug", "m"}, {"version", std::to_string(n)}, {"sections", json::array()}, {"articles", articles}}.dump();
  };
  ASSERT_TRUE(tache_indexer(base, milieu(2000)).est_ok());
  ASSERT_TRUE(tache_indexer(base, code_varie("c", "1", 5)).est_ok());
  ASSERT_TRUE(tache_indexer(base, milieu(1)).est_ok());
  ASSERT_GT(std::stoi(essai::lignes(base, "SELECT max(rowid) - min(rowid) - 4 * count(*) FROM nums")), 1024);
  for (const char* q : kRequetes) EXPECT_EQ(ecarts(base, q), "") << q;
  // Le filtre des codes suit lui aussi : chaque code rend ses 60 lignes, et elles seules.
  for (const std::string code : {"a", "b"}) {
    EXPECT_EQ(essai::lignes(base, "SELECT count(*), sum(slug = '" + code + "') FROM art WHERE art MATCH 'contrat' AND "
                                  "ordalis_rang(art, 1000000, '[\"" + code + "\"]', 0.0, 0.0, 2.0, 1.0, 5.0) IS NOT NULL"),
              "60|60")
        << code;
  }
}

TEST(Classement, TexteGardeSeRelitTelQuel) {
  for (const std::string& texte : {std::string(), std::string("Art. 1240 — « réparer »"), std::string(70000, 'z')}) {
    std::string blob = compresser_texte(texte);
    EXPECT_EQ(decompresser_texte(blob), texte);
    if (texte.size() > 1000) EXPECT_LT(blob.size(), texte.size() / 10);
  }
  const std::string bon = compresser_texte("un texte");
  const std::string mauvais[] = {"", "abc", bon.substr(0, bon.size() - 2), bon + "x",
                                 std::string("\xFF\xFF\xFF\x7F", 4) + bon.substr(4),  // longueur démesurée
                                 std::string("\x02\x00\x00\x00", 4) + bon.substr(4)};  // longueur fausse
  for (const std::string& blob : mauvais) EXPECT_FALSE(decompresser_texte(blob).has_value()) << blob.size();
}

// Une base écrite par une version d'avant (texte en clair dans la table plein texte) : ses tables
// partent et plus aucune version n'est notée, si bien que la page réindexe ses codes.
TEST(Classement, AncienneFormeRepriseVide) {
  DossierTemporaire dossier;
  {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((dossier.chemin() / "codes.sqlite").c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db,
                           "PRAGMA journal_mode = WAL;"
                           "CREATE TABLE codes (slug TEXT PRIMARY KEY, version TEXT NOT NULL);"
                           "CREATE TABLE nums (slug TEXT NOT NULL, i INTEGER NOT NULL, num TEXT NOT NULL);"
                           "CREATE INDEX nums_num ON nums(num);"
                           "CREATE VIRTUAL TABLE art USING fts5(slug UNINDEXED, i UNINDEXED, num, texte, titres,"
                           " tokenize = 'unicode61 remove_diacritics 2');"
                           "INSERT INTO codes VALUES ('a', '1'); INSERT INTO nums VALUES ('a', 0, '5');"
                           "INSERT INTO art VALUES ('a', 0, '5', 'ancien texte', '');",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
  }
  BaseCodes base(plateforme::fichiers_posix(), [&]() -> Resultat<Chemin> { return dossier.chemin(); });
  auto etat = etat_index(base);
  ASSERT_TRUE(etat.est_ok()) << etat.texte();
  EXPECT_TRUE(etat.valeur().empty());
  EXPECT_EQ(essai::lignes(base, "SELECT user_version FROM pragma_user_version"), "2");
  EXPECT_EQ(essai::lignes(base, "SELECT count(*) FROM nums") + "/" + essai::lignes(base, "SELECT count(*) FROM art"), "0/0");
  EXPECT_EQ(essai::lignes(base, "SELECT count(*) FROM sqlite_master WHERE name = 'art_content'"), "0");

  ASSERT_TRUE(tache_indexer(base, code_varie("a", "2", 3)).est_ok());
  auto hits = tache_chercher(base, "bail", std::nullopt, {}, 60);
  ASSERT_TRUE(hits.est_ok()) << hits.texte();
  EXPECT_EQ(essai::resume(hits.valeur()), essai::resume(essai::reference_fts5(base, "bail", {}, 60)));
  EXPECT_FALSE(hits.valeur().empty());
}

}  // namespace
}  // namespace ordalis::codes
