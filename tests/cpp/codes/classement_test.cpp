// Le classement de l'index : ordalis_rang rend au bit près le bm25 de FTS5, même quand la base
// change sous lui ; le texte gardé compressé se relit tel quel ; une base dont la table plein texte
// garde ses colonnes est reprise en place, une base illisible reprise vide.
#include "codes/classement.h"

#include <gtest/gtest.h>

#include "codes/indexation.h"
#include "codes/outils.h"
#include "plateforme/linux/fichiers_posix.h"
#include "codes/recherche.h"

namespace ordalis::codes {
namespace {

using essai::DossierTemporaire;
namespace fs = std::filesystem;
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

// Une base de la forme claire : la table plein texte garde elle-même slug, i, num, texte et titres,
// sans version de schéma. Ses lignes sont celles qu'aurait écrites l'indexation de `codes`.
void ecrire_forme_claire(const fs::path& fichier, const std::vector<std::string>& codes) {
  DossierTemporaire source;
  std::string lignes_art, lignes_codes;
  {
    BaseCodes reference(plateforme::fichiers_posix(), [&]() -> Resultat<Chemin> { return source.chemin(); });
    for (const std::string& code : codes) ASSERT_TRUE(tache_indexer(reference, code).est_ok());
    lignes_art = essai::lignes(reference, "SELECT group_concat(format('(%Q, %d, %Q, %Q, %Q)', slug, i, num, texte, titres), ',') "
                                          "FROM (SELECT * FROM contenu ORDER BY id)");
    lignes_codes = essai::lignes(reference, "SELECT group_concat(format('(%Q, %Q)', slug, version), ',') FROM codes");
  }
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(fichier.c_str(), &db), SQLITE_OK);
  const std::string sql =
      "PRAGMA journal_mode = WAL;"
      "CREATE TABLE codes (slug TEXT PRIMARY KEY, version TEXT NOT NULL);"
      "CREATE TABLE nums (slug TEXT NOT NULL, i INTEGER NOT NULL, num TEXT NOT NULL);"
      "CREATE INDEX nums_num ON nums(num);"
      "CREATE VIRTUAL TABLE art USING fts5(slug UNINDEXED, i UNINDEXED, num, texte, titres,"
      " tokenize = 'unicode61 remove_diacritics 2');"
      "INSERT INTO codes VALUES " + lignes_codes + ";"
      "INSERT INTO art (slug, i, num, texte, titres) VALUES " + lignes_art + ";"
      // Une ligne sans code, qu'aucune recherche ne pouvait rendre.
      "INSERT INTO art (slug, i, num, texte, titres) VALUES (NULL, 0, '1', 'contrat perdu', '');"
      // `nums` en vrac : la reprise la réécrit d'après `art`.
      "INSERT INTO nums SELECT slug, i, 'x' || num FROM art WHERE slug IS NOT NULL ORDER BY random();";
  ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
  sqlite3_close(db);
}

// Une base de la forme claire garde ses versions : rien à réindexer, et chaque recherche, par mots
// ou par numéro, rend ce qu'aurait rendu la même base indexée par ce programme, scores et
// égalités compris. Le texte en clair ne reste pas dans le fichier.
TEST(Classement, FormeClaireRepriseEnPlace) {
  const std::vector<std::string> codes = {code_varie("a", "1", 3), code_varie("b", "7", 7)};
  DossierTemporaire dossier, neuf;
  ecrire_forme_claire(dossier.chemin() / "codes.sqlite", codes);
  BaseCodes base(plateforme::fichiers_posix(), [&]() -> Resultat<Chemin> { return dossier.chemin(); });
  BaseCodes attendue(plateforme::fichiers_posix(), [&]() -> Resultat<Chemin> { return neuf.chemin(); });
  for (const std::string& code : codes) ASSERT_TRUE(tache_indexer(attendue, code).est_ok());

  auto etat = etat_index(base);
  ASSERT_TRUE(etat.est_ok()) << etat.texte();
  EXPECT_EQ(etat.valeur(), (std::map<std::string, std::string>{{"a", "1"}, {"b", "7"}}));
  EXPECT_FALSE(base.prendre_reconstruction());
  EXPECT_EQ(essai::lignes(base, "SELECT user_version FROM pragma_user_version"), "2");
  EXPECT_EQ(essai::lignes(base, "SELECT count(*) FROM sqlite_master WHERE name = 'art_content' OR name LIKE 'art_claire%'"), "0");
  EXPECT_EQ(essai::lignes(base, "SELECT count(*) FROM nums") + "/" + essai::lignes(base, "SELECT count(*) FROM textes"),
            "120/120");
  for (const char* q : kRequetes) EXPECT_EQ(ecarts(base, q), "") << q;

  auto pareil = [&](const std::string& q, const std::optional<std::string>& numero, const std::vector<std::string>& slugs) {
    auto obtenu = tache_chercher(base, q, numero, slugs, 60);
    auto voulu = tache_chercher(attendue, q, numero, slugs, 60);
    ASSERT_TRUE(obtenu.est_ok() && voulu.est_ok()) << obtenu.texte();
    EXPECT_FALSE(voulu.valeur().empty()) << q;
    EXPECT_EQ(essai::resume(obtenu.valeur()), essai::resume(voulu.valeur())) << q;
  };
  pareil("bail rural", std::nullopt, {});
  pareil("contrat", std::nullopt, {"b"});
  pareil("chapitre", std::nullopt, {});
  pareil("", std::string("L. 12"), {});
  pareil("", std::string("l12"), {"a"});
  EXPECT_EQ(essai::lignes(base, "SELECT count(*) FROM art WHERE art MATCH 'perdu'"), "0");

  // La base reprise vit ensuite comme une autre : un code réindexé, les recherches suivent.
  ASSERT_TRUE(tache_indexer(base, code_varie("b", "8", 11)).est_ok());
  ASSERT_TRUE(tache_indexer(attendue, code_varie("b", "8", 11)).est_ok());
  pareil("bail rural", std::nullopt, {});
  for (const char* q : kRequetes) EXPECT_EQ(ecarts(base, q), "") << q;
}

// Des tables de nos noms dont rien ne peut être lu : la base est reprise vide, l'ouverture le note
// une fois, et la page réindexe ses codes. Un fichier qui n'est pas une base n'est jamais effacé.
TEST(Classement, FormeInconnueRepriseVide) {
  const char* const cas[] = {
      "CREATE TABLE art (slug, i, num, texte, titres); INSERT INTO art VALUES ('a', 0, '1', 'x', '');",
      "CREATE VIRTUAL TABLE art USING fts5(slug, texte); CREATE TABLE codes (slug TEXT, version TEXT);"
      "INSERT INTO codes VALUES ('a', '1');",
      "CREATE VIRTUAL TABLE art USING fts5(slug UNINDEXED, i UNINDEXED, num, texte, titres);"
      "CREATE TABLE codes (slug, version, autre); INSERT INTO codes VALUES ('a', '1', 0);",
      "CREATE TABLE textes (id INTEGER PRIMARY KEY); CREATE VIEW contenu AS SELECT 1;"
      "CREATE TABLE codes (slug TEXT PRIMARY KEY, version TEXT NOT NULL); INSERT INTO codes VALUES ('a', '1');",
  };
  for (const char* sql : cas) {
    DossierTemporaire dossier;
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((dossier.chemin() / "codes.sqlite").c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
    BaseCodes base(plateforme::fichiers_posix(), [&]() -> Resultat<Chemin> { return dossier.chemin(); });
    auto etat = etat_index(base);
    ASSERT_TRUE(etat.est_ok()) << sql << " : " << etat.texte();
    EXPECT_TRUE(etat.valeur().empty()) << sql;
    EXPECT_TRUE(base.prendre_reconstruction()) << sql;
    EXPECT_FALSE(base.prendre_reconstruction()) << sql;
    EXPECT_EQ(essai::lignes(base, "SELECT user_version FROM pragma_user_version"), "2") << sql;
    ASSERT_TRUE(tache_indexer(base, code_varie("a", "2", 3)).est_ok()) << sql;
    auto hits = tache_chercher(base, "bail", std::nullopt, {}, 60);
    ASSERT_TRUE(hits.est_ok()) << hits.texte();
    EXPECT_FALSE(hits.valeur().empty()) << sql;
    EXPECT_EQ(essai::resume(hits.valeur()), essai::resume(essai::reference_fts5(base, "bail", {}, 60))) << sql;
    EXPECT_EQ(tache_chercher(base, "", std::string("L. 5"), {}, 60).valeur().size(), 1u) << sql;
  }

  // Un fichier qui n'est pas une base : chaque ouverture échoue, il reste tel quel.
  DossierTemporaire dossier;
  essai::ecrire_fichier(dossier.chemin() / "codes.sqlite", std::string(5000, 'z'));
  BaseCodes base(plateforme::fichiers_posix(), [&]() -> Resultat<Chemin> { return dossier.chemin(); });
  EXPECT_EQ(etat_index(base).texte(), "file is not a database");
  EXPECT_FALSE(base.prendre_reconstruction());
  EXPECT_EQ(essai::lire_fichier(dossier.chemin() / "codes.sqlite"), std::string(5000, 'z'));
}

}  // namespace
}  // namespace ordalis::codes
