// L'extrait tiré du texte gardé rend, ligne pour ligne, ce que rend snippet() de FTS5 sur le même
// texte, et la décompression par morceaux rend le début exact du texte.
#include "codes/extrait.h"

#include <gtest/gtest.h>

#include <random>

#include "codes/classement.h"
#include "codes/indexation.h"
#include "codes/outils.h"
#include "plateforme/linux/fichiers_posix.h"

namespace ordalis::codes {
namespace {

using essai::DossierTemporaire;
using nlohmann::json;

// Des textes qui mettent chaque règle de snippet() à l'épreuve : phrases (points, deux-points,
// blancs variés), occurrences au début, au milieu, à la fin, serrées ou isolées, phrases de requête
// de plusieurs jetons qui se chevauchent, accents partout (coupures au milieu d'un caractère), textes
// vides, courts, très longs, octet nul.
std::string code_extraits() {
  std::string long_debut = "Le salarié licencié a droit à une indemnité.";
  for (int k = 0; k < 3000; ++k) long_debut += " Élément " + std::to_string(k) + " d'un très long énoncé, sans rien.";
  std::string long_fin;
  for (int k = 0; k < 2500; ++k) long_fin += (k % 7 ? " éé" : ".\n\tàà") + std::to_string(k);
  long_fin += " Enfin : le salarié licencié, et l'indemnité de licenciement. Fin";
  // Deux phrases de la requête sur le premier jeton, puis une seule bien plus loin, sans aucun point :
  // la fenêtre du début du texte (bonus de 120) doit rester devant les suivantes.
  std::string debut_seul = "Salarié";
  for (int k = 0; k < 50; ++k) debut_seul += " mot";
  debut_seul += " salariat";
  for (int k = 0; k < 48; ++k) debut_seul += " mot";
  debut_seul += " salarié salarié";
  for (int k = 0; k < 40; ++k) debut_seul += " mot";
  std::string epars;
  for (int k = 0; k < 400; ++k) epars += k % 53 == 0 ? " licenciement du salarié." : (k % 11 == 0 ? " : délai" : " mot");
  const std::string textes[] = {
      "",
      "Licenciement.",
      "  « Licenciement » : salarié !  ",
      "Le salarié. Le licenciement. L'indemnité de licenciement du salarié est due.",
      "Art. L. 1235-3 : si le licenciement survient pour une cause qui n'est pas réelle et sérieuse, le juge peut "
      "proposer la réintégration du salarié. Voir aussi L. 1235-30 et L. 1235-4.",
      long_debut,
      long_fin,
      epars,
      debut_seul,
      "Salarié salariée salariés salariat : salaires ; la salariée du salarié. Le salariat.",
      std::string("Texte avec un octet nul \0 au milieu ; licenciement du salarié après.", 70),
      "Une phrase sans point   \n\n   mais des blancs : licenciement",
      "licenciement licenciement licenciement licenciement licenciement licenciement licenciement licenciement "
      "licenciement licenciement licenciement licenciement licenciement licenciement licenciement licenciement "
      "licenciement licenciement licenciement licenciement licenciement licenciement licenciement licenciement "
      "licenciement licenciement licenciement licenciement licenciement licenciement salarié.",
  };
  json sections = json::array({json::array({"Titre : licenciement du salarié", -1})});
  json articles = json::array();
  for (std::size_t k = 0; k < std::size(textes); ++k)
    articles.push_back({"L. 1235-" + std::to_string(k), textes[k], "", "", k % 2 == 0 ? 0 : -1});
  return json{{"slug", "extraits"}, {"version", "1"}, {"sections", sections}, {"articles", articles}}.dump();
}

TEST(Extrait, MemeTexteQueSnippet) {
  DossierTemporaire dossier;
  BaseCodes base(plateforme::fichiers_posix(), [&]() -> Resultat<Chemin> { return dossier.chemin(); });
  ASSERT_TRUE(tache_indexer(base, code_extraits()).est_ok());
  const std::string snippet = "snippet(art, 3, '[', ']', '…', 28)";
  const std::string extrait = "ordalis_extrait(art, 3, t.texte, '[', ']', '…', 28)";
  const char* const requetes[] = {"\"licenciement\"*", "\"salari\"*", "\"salarié\"* \"salari\"*", "\"1235\" \"3\"*",
                                  "\"titre\"*", "\"indemnité\"* \"licenciement\"*", "\"délai\"* \"mot\"*",
                                  "\"l\"* \"1235\" \"30\"*", "\"fin\"*", "\"élément\" \"2999\"*", "\"nul\"*"};
  for (const char* q : requetes) {
    const std::string depuis = " FROM art CROSS JOIN textes t ON t.id = art.rowid WHERE art MATCH '" + std::string(q) + "'";
    EXPECT_NE(essai::lignes(base, "SELECT count(*)" + depuis), "0") << q;
    EXPECT_EQ(essai::lignes(base, "SELECT art.rowid, " + snippet + ", " + extrait + depuis + " AND " + snippet +
                                      " IS NOT " + extrait),
              "")
        << q;
  }
  // Un article sans texte, trouvé par ses titres : l'extrait est le texte vide, comme pour snippet().
  EXPECT_EQ(essai::lignes(base, "SELECT quote(" + extrait + ") FROM art CROSS JOIN textes t ON t.id = art.rowid "
                                "WHERE art MATCH 'titre' AND t.i = 0"),
            "''");
  // Un texte gardé abîmé : une erreur, pas un extrait faux.
  ASSERT_TRUE(essai::executer(base, "UPDATE textes SET texte = x'0500000078' WHERE i = 2").est_ok());
  std::string erreur;
  (void)base.utiliser([&](sqlite3* db) {
    sqlite3_stmt* st = nullptr;
    const std::string sql = "SELECT " + extrait + " FROM art CROSS JOIN textes t ON t.id = art.rowid "
                            "WHERE art MATCH 'licenciement' AND t.i = 2";
    EXPECT_EQ(sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr), SQLITE_OK);
    EXPECT_EQ(sqlite3_step(st), SQLITE_ERROR);
    erreur = sqlite3_errmsg(db);
    sqlite3_finalize(st);
    return Statut::ok();
  });
  EXPECT_EQ(erreur, "texte d'article illisible");
}

// Des textes tirés au hasard (graine fixe) : peu de mots, beaucoup de fins de phrase, des longueurs
// de un à mille jetons ; chaque fenêtre possible finit par gagner quelque part.
TEST(Extrait, MemeTexteQueSnippetSurDesTextesAuHasard) {
  std::mt19937 hasard(20261217);
  const char* const mots[] = {"bail", "rural", "preneur", "délai", "éviction", "le", "la", "de", "fermage", "indemnité"};
  const char* const seps[] = {" ", " ", " ", " ", ". ", ".\n", " : ", ", ", ".", " ;\t", "  ", ". \r\n"};
  json articles = json::array();
  for (int k = 0; k < 400; ++k) {
    const int longueur = 1 + static_cast<int>(hasard() % (k % 4 == 0 ? 1000 : 90));
    std::string texte = hasard() % 3 == 0 ? " " : "";
    for (int j = 0; j < longueur; ++j) {
      texte += mots[hasard() % std::size(mots)];
      texte += seps[hasard() % std::size(seps)];
    }
    articles.push_back({std::to_string(k), texte, "", "", -1});
  }
  DossierTemporaire dossier;
  BaseCodes base(plateforme::fichiers_posix(), [&]() -> Resultat<Chemin> { return dossier.chemin(); });
  ASSERT_TRUE(tache_indexer(base, json{{"slug", "hasard"}, {"version", "1"}, {"sections", json::array()},
                                       {"articles", articles}}.dump())
                  .est_ok());
  const char* const requetes[] = {"\"bail\"*", "\"rural\"* \"bail\"*", "\"délai\"* \"éviction\"* \"fermage\"*",
                                  "\"preneur\" \"délai\"", "\"indemnité\"* \"le\" \"la\"*", "\"bail\" \"rural\" \"preneur\"*",
                                  "\"de\" \"la\"*"};
  for (const char* q : requetes) {
    for (int n : {28, 5, 64}) {
      const std::string snippet = "snippet(art, 3, '[', ']', '…', " + std::to_string(n) + ")";
      const std::string extrait = "ordalis_extrait(art, 3, t.texte, '[', ']', '…', " + std::to_string(n) + ")";
      const std::string depuis = " FROM art CROSS JOIN textes t ON t.id = art.rowid WHERE art MATCH '" + std::string(q) + "'";
      EXPECT_NE(essai::lignes(base, "SELECT count(*)" + depuis), "0") << q;
      EXPECT_EQ(essai::lignes(base, "SELECT art.rowid, " + snippet + ", " + extrait + depuis + " AND " + snippet +
                                        " IS NOT " + extrait),
                "")
          << q << " " << n;
    }
  }
}

TEST(Extrait, TexteGardeSeDecompresseParMorceaux) {
  std::string texte;
  for (int k = 0; k < 20000; ++k) texte += "é" + std::to_string(k * 7919 % 10007) + " ";
  const std::string blob = compresser_texte(texte);
  TexteGarde garde;
  ASSERT_TRUE(garde.ouvrir(blob));
  for (std::size_t voulu : {1u, 100u, 99u, 5000u, 60000u}) {
    ASSERT_TRUE(garde.etendre(voulu));
    EXPECT_GE(garde.debut().size(), voulu);
    EXPECT_EQ(garde.debut(), std::string_view(texte).substr(0, garde.debut().size()));
    EXPECT_FALSE(garde.tout_lu());
  }
  ASSERT_TRUE(garde.etendre(SIZE_MAX));
  EXPECT_TRUE(garde.tout_lu());
  EXPECT_EQ(garde.debut(), texte);
  // Rouvert sur un autre texte, puis sur un flux tronqué : le début se lit, la fin manque.
  const std::string court = compresser_texte("court");
  ASSERT_TRUE(garde.ouvrir(court));
  ASSERT_TRUE(garde.etendre(3));
  EXPECT_EQ(garde.prendre(), "court");
  const std::string tronque = blob.substr(0, blob.size() / 2);
  ASSERT_TRUE(garde.ouvrir(tronque));
  EXPECT_TRUE(garde.etendre(100));
  EXPECT_FALSE(garde.etendre(SIZE_MAX));
  EXPECT_FALSE(garde.ouvrir("abc"));
}

}  // namespace
}  // namespace ordalis::codes
