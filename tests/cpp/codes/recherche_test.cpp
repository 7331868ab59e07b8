#include "codes/recherche.h"

#include <gtest/gtest.h>

#include "codes/indexation.h"
#include "codes/outils.h"
#include "plateforme/linux/fichiers_posix.h"

namespace ordalis::codes {
namespace {

using essai::DossierTemporaire;
using nlohmann::json;

// Un code de n articles qui parlent tous de « clause », et quelques numéros remarquables.
std::string code_synthetique(const std::string& slug, int n, const std::string& texte) {
  json articles = json::array();
  for (int i = 0; i < n; ++i) articles.push_back({std::to_string(i + 1), texte + " n°" + std::to_string(i), "", "", 0});
  articles.push_back({"1240", "Tout fait quelconque de l'homme oblige à réparer.", "", "", 0});
  articles.push_back({"L. 1235-3", "Licenciement sans cause réelle et sérieuse.", "", "", -1});
  return json{{"slug", slug}, {"version", "1"}, {"sections", json::array({json::array({"Titre", -1})})}, {"articles", articles}}.dump();
}

// Les cas difficiles du classement : mots très courants, égalités en nombre (textes identiques),
// accents et casse, mots composés, termes dans les numéros et les titres, longueurs variées.
std::string code_divers() {
  json sections = json::array({json::array({"Titre I : Salariés et délais", -1}), json::array({"Chapitre : contrat-type", 0})});
  json articles = json::array();
  for (int i = 0; i < 300; ++i) {
    std::string texte;
    switch (i % 6) {
      case 0: texte = "Le salarié bénéficie d'un délai de prévenance."; break;
      case 1: texte = "Délai, délai et encore DÉLAI : la salariée attend" + std::string(2 * (i % 13), ' ') + " ici."; break;
      case 2: texte = "Le contrat-type fixe les salaires et le salariat."; break;
      case 3: texte = "Aucun terme commun ici, sauf réparation."; break;
      case 4: texte = "Les salariés"; for (int k = 0; k < i % 7; ++k) texte += " délai"; break;
      default: texte = "Texte long"; for (int k = 0; k < 50 + i; ++k) texte += " mot"; texte += " délai final."; break;
    }
    articles.push_back({"L. " + std::to_string(i), texte, "", "", i % 3 - 1});
  }
  return json{{"slug", "divers"}, {"version", "1"}, {"sections", sections}, {"articles", articles}}.dump();
}

class Recherche : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dossier_ = new DossierTemporaire();
    base_ = new BaseCodes(plateforme::fichiers_posix(), []() -> Resultat<Chemin> { return dossier_->chemin(); });
    // « fort » domine le classement de « clause » ; « faible » ne la cite qu'une fois dans un long texte.
    ASSERT_TRUE(tache_indexer(*base_, code_synthetique("fort", 900, "clause clause clause")).est_ok());
    ASSERT_TRUE(tache_indexer(*base_, code_synthetique("faible", 1,
        "Une clause " + std::string(2000, 'x') + " perdue dans un texte très long, bien après le reste")).est_ok());
    ASSERT_TRUE(tache_indexer(*base_, code_divers()).est_ok());
  }
  static void TearDownTestSuite() {
    delete base_;
    delete dossier_;
  }
  static std::vector<ResultatRecherche> chercher(const std::string& q, std::optional<std::string> numero,
                                                 std::vector<std::string> slugs, std::uint64_t limite) {
    auto r = tache_chercher(*base_, q, numero, slugs, limite);
    EXPECT_TRUE(r.est_ok()) << r.texte();
    return r.est_ok() ? r.valeur() : std::vector<ResultatRecherche>();
  }
  static inline DossierTemporaire* dossier_;
  static inline BaseCodes* base_;
};

TEST_F(Recherche, NumerosEquivalents) {
  for (const char* forme : {"art. 1240", "Article 1240", "1240", " 1240 "}) {
    auto hits = chercher("ignoré", std::string(forme), {}, 60);
    ASSERT_EQ(hits.size(), 2u) << forme;  // un 1240 dans chaque code
    for (const auto& h : hits) {
      EXPECT_EQ(h.num, "1240");
      EXPECT_EQ(h.score, 1000.0);
      EXPECT_EQ(h.extrait, "Tout fait quelconque de l'homme oblige à réparer.");
    }
  }
  EXPECT_TRUE(chercher("", std::string("ART 1240"), {}, 60).empty());
  auto l = chercher("", std::string("l1235-3"), {"faible"}, 60);
  ASSERT_EQ(l.size(), 1u);
  EXPECT_EQ(l[0].slug, "faible");
  EXPECT_EQ(l[0].num, "L. 1235-3");
  EXPECT_EQ(l[0].titres, "");
}

TEST_F(Recherche, LimiteBorneeEtQuatreFoisPlusDeLignes) {
  EXPECT_EQ(chercher("clause", std::nullopt, {}, 0).size(), 4u);
  EXPECT_EQ(chercher("clause", std::nullopt, {}, 1000).size(), 800u);
  EXPECT_EQ(chercher("clause", std::nullopt, {}, 60).size(), 240u);
  auto hits = chercher("CLAUSE", std::nullopt, {}, 3);
  for (std::size_t k = 1; k < hits.size(); ++k) EXPECT_GE(hits[k - 1].score, hits[k].score);
  EXPECT_NE(hits[0].extrait.find("\x01" "clause" "\x02"), std::string::npos) << hits[0].extrait;
}

TEST_F(Recherche, SansTermeRienNeTourne) {
  EXPECT_TRUE(chercher("l'art du", std::nullopt, {}, 5).empty());
  EXPECT_TRUE(chercher("", std::nullopt, {}, 5).empty());
}

// Le filtre des codes passe avant le classement : le code le moins bien classé garde ses articles.
TEST_F(Recherche, FiltreDesCodesAvantLeClassement) {
  auto hits = chercher("clause", std::nullopt, {"faible"}, 1);
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_EQ(hits[0].slug, "faible");
  EXPECT_EQ(hits[0].num, "1");
  EXPECT_TRUE(chercher("clause", std::nullopt, {"FAIBLE"}, 60).empty());  // casse différente : rien
  EXPECT_TRUE(chercher("clause", std::nullopt, {"') OR 1=1 --"}, 60).empty());
  EXPECT_EQ(chercher("clause", std::nullopt, {"faible", "fort"}, 1).size(), 4u);
  EXPECT_EQ(chercher("", std::string("1240"), {"fort"}, 1).size(), 1u);
}

// Le classement en deux passes rend exactement la requête classée par le bm25 de FTS5, égalités
// comprises (ici 900 articles de même rang) : mêmes articles, même ordre, mêmes extraits.
TEST_F(Recherche, MemesReponsesQueLeBm25DeFts5) {
  struct Cas {
    const char* q;
    std::vector<std::string> slugs;
    std::uint64_t limite;
  };
  // « ःः » (deux signes qui ne font aucun jeton) : une phrase vide, que FTS5 ignore pour trouver les
  // lignes mais compte parmi les phrases du bm25.
  const Cas cas[] = {{"clause", {}, 60}, {"clause", {}, 1}, {"clause", {"faible"}, 60}, {"clause", {"fort"}, 200},
                     {"clause perdue", {}, 60}, {"réparer homme", {"fort", "faible"}, 60}, {"licenciement", {}, 2},
                     {"salarié", {}, 60}, {"salarié", {}, 1}, {"SALARIÉE", {"divers"}, 5}, {"salar", {}, 60},
                     {"contrat-type", {}, 60}, {"« contrat » type", {}, 3}, {"délai délai", {}, 60},
                     {"délai salarié", {"divers", "fort"}, 2}, {"\u0903\u0903 délai", {}, 60}, {"12", {}, 60},
                     {"titre chapitre", {}, 200}, {"chapitre délai", {"divers"}, 1}, {"clause n°1", {}, 7},
                     {"réparation", {"divers", "faible"}, 60}};
  for (const Cas& c : cas) {
    auto hits = chercher(c.q, std::nullopt, c.slugs, c.limite);
    EXPECT_FALSE(hits.empty()) << c.q;
    EXPECT_EQ(essai::resume(hits), essai::resume(essai::reference_fts5(*base_, c.q, c.slugs, c.limite))) << c.q;
  }
  EXPECT_TRUE(chercher("\u0903\u0903", std::nullopt, {}, 60).empty());
}

TEST_F(Recherche, FormeDuResultat) {
  ResultatRecherche r{"code-civil", 7, "1240", "A › B", "\x01x\x02…", 1000};
  EXPECT_EQ(serialiser_resultat(r).dump(),
            R"({"slug":"code-civil","i":7,"num":"1240","titres":"A › B","extrait":"\u0001x\u0002…","score":1000.0})");
}

}  // namespace
}  // namespace ordalis::codes
