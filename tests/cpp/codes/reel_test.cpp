// Sur les vrais textes générés (npm run generer) : le Code du travail livré, et trois autres codes.
#include <gtest/gtest.h>

#include "codes/commandes.h"
#include "codes/indexation.h"
#include "codes/pack.h"
#include "codes/recherche.h"
#include "codes/outils.h"
#include "codes/requetes_banc.h"
#include "plateforme/linux/fichiers_posix.h"

namespace ordalis::codes {
namespace {

using essai::DossierTemporaire;

std::size_t vers_u32_taille(const std::string& utf8) {
  std::size_t n = 0;
  for (char c : utf8) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return n;
}

// Les packs du dépôt de sources, vus comme le dossier de l'exécutable.
class PacksDuDepot : public Emplacements {
 public:
  explicit PacksDuDepot(Chemin donnees) : donnees_(std::move(donnees)) {}
  Resultat<Chemin> dossier_ressources() override { return essai::source() / "resources"; }
  Resultat<Chemin> dossier_donnees() override { return donnees_; }
  std::optional<std::string> fichier_embarque(std::string_view) override { return std::nullopt; }

 private:
  Chemin donnees_;
};

const char* const kTravail = "code-du-travail";
const char* const kCrpa = "code-des-relations-entre-le-public-et-l-administration";

// Un seul test, pour n'indexer qu'une fois les quatre codes (près de 29 000 articles).
TEST(CodesReels, QuatreCodesIndexes) {
  DossierTemporaire dossier;
  PacksDuDepot emplacements(dossier.chemin());
  BaseCodes base(plateforme::fichiers_posix(), [&]() { return emplacements.dossier_donnees(); });
  ServicesCodes services{emplacements, base, plateforme::fichiers_posix()};
  for (const char* slug : {kTravail, "code-de-la-securite-sociale", kCrpa}) {
    auto n = codes_indexer_pack(services, pont::Appel{"codes_indexer_pack", pont::Json{{"slug", slug}}, {}, {}, true});
    ASSERT_TRUE(n.est_ok()) << slug << " : " << n.texte() << " (packs absents ? lancer npm run generer)";
  }
  // Le code rural n'est pas livré : c'est celui que le dépôt public propose.
  auto rural = essai::lire_fichier(essai::source() / "tests/web/depot/codes/code-rural-et-de-la-peche-maritime.json");
  auto indexes = tache_indexer(base, rural);
  ASSERT_TRUE(indexes.est_ok()) << indexes.texte();
  EXPECT_GT(indexes.valeur(), 9000);
  auto chercher = [&](std::string q, std::optional<std::string> numero, std::vector<std::string> slugs,
                      std::uint64_t limite) {
    auto r = tache_chercher(base, q, numero, slugs, limite);
    EXPECT_TRUE(r.est_ok()) << r.texte();
    return r.est_ok() ? r.valeur() : std::vector<ResultatRecherche>();
  };

  // Le pack livré se lit et s'indexe entier, sous son slug.
  auto texte = lire_pack(plateforme::fichiers_posix(), emplacements, kTravail);
  ASSERT_TRUE(texte.est_ok()) << texte.texte();
  auto code = visiter_code(texte.valeur());
  ASSERT_TRUE(code.est_ok()) << code.texte();
  EXPECT_EQ(code.valeur().slug, kTravail);
  EXPECT_EQ(essai::lignes(base, "SELECT count(*) FROM nums WHERE slug='code-du-travail'"),
            std::to_string(code.valeur().articles.size()));

  // Les formes du numéro L1235-3 donnent un seul article.
  for (const char* forme : {"art. L. 1235-3", "Article L1235-3", "L1235-3", "l 1235-3"}) {
    auto hits = chercher("", std::string(forme), {}, 60);
    ASSERT_EQ(hits.size(), 1u) << forme;
    EXPECT_EQ(hits[0].slug, kTravail);
    EXPECT_EQ(hits[0].num, "L1235-3");
    EXPECT_EQ(hits[0].score, 1000.0);
    EXPECT_LE(vers_u32_taille(hits[0].extrait), 260u);
    EXPECT_EQ(hits[0].extrait.rfind("Si le licenciement d'un salarié survient", 0), 0u);
  }
  EXPECT_TRUE(chercher("", std::string("ART L1235-3"), {}, 60).empty());

  // « salarié » dans le seul CRPA : ses articles sortent, bien qu'aucun ne soit parmi les 240
  // meilleurs des quatre codes (un filtre appliqué après la coupe n'en rendrait aucun).
  auto tous = chercher("salarié", std::nullopt, {}, 60);
  ASSERT_EQ(tous.size(), 240u);
  for (const auto& h : tous) ASSERT_NE(h.slug, kCrpa);
  auto crpa = chercher("salarié", std::nullopt, {kCrpa}, 60);
  ASSERT_FALSE(crpa.empty());
  for (const auto& h : crpa) {
    EXPECT_EQ(h.slug, kCrpa);
    EXPECT_NE(h.extrait.find('\x01'), std::string::npos);
  }
  // Chaque recherche du banc, sur tous les codes et dans chacun : exactement la réponse classée par
  // le bm25 de FTS5 (mêmes articles, même ordre, mêmes extraits).
  for (const char* q : essai::kMotsDuBanc) {
    for (std::vector<std::string> slugs : {std::vector<std::string>{}, std::vector<std::string>{kTravail},
                                           std::vector<std::string>{kCrpa, "code-rural-et-de-la-peche-maritime"}}) {
      auto hits = chercher(q, std::nullopt, slugs, 60);
      EXPECT_EQ(essai::resume(hits), essai::resume(essai::reference_fts5(base, q, slugs, 60))) << q;
    }
  }

  auto licenciement = chercher("licenciement cause réelle", std::nullopt, {}, 1);
  ASSERT_FALSE(licenciement.empty());
  EXPECT_LE(licenciement.size(), 4u);
}

}  // namespace
}  // namespace ordalis::codes
