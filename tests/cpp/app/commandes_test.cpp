// La table que le programme branche : chaque nom a son corps, et chaque corps parle aux services
// que l'assemblage lui a donnés, pas à d'autres.
#include "app/commandes.h"

#include <gtest/gtest.h>

#include "codes/outils.h"
#include "faux/client_https_faux.h"
#include "faux/coffre_memoire.h"
#include "faux/services_shell.h"
#include "plateforme/linux/fichiers_posix.h"

namespace ordalis::app {
namespace {

using pont::Appel;
using pont::Json;
namespace fs = std::filesystem;

// Wires the command table to fakes, with real POSIX files kept in a temporary folder. A test calls
// a command by name, then reads the trace it left in a fake or on disk.
class TableDesCommandes : public ::testing::Test {
 protected:
  void SetUp() override {
    // The last function wraps a path in angle brackets, so a result that went through it can be
    // told from a raw path: /x becomes </x>.
    ASSERT_TRUE(brancher_commandes(table, {plateforme::fichiers_posix(), dialogues, lanceur, impression, coffre,
                                           client, emplacements, base,
                                           [this] { return Resultat<fs::path>(dossier.chemin() / "app"); },
                                           [](const fs::path& p) { return "<" + p.string() + ">"; }})
                    .est_ok());
  }
  // Runs the body directly on the test's thread. The name must be in the table, since the result
  // of the lookup is dereferenced unchecked.
  pont::Reponse appeler(const char* nom, Json arguments = Json::object()) {
    Appel a;
    a.commande = nom;
    a.arguments = std::move(arguments);
    return (*table.corps(nom))(a);
  }

  // Declared first because emplacements takes its path while being built; members are destroyed in
  // reverse order, so the folder outlives the database.
  codes::essai::DossierTemporaire dossier;
  faux::DialoguesFaux dialogues;
  faux::LanceurFaux lanceur;
  faux::ImpressionFausse impression;
  faux::CoffreMemoire coffre;
  faux::ClientHttpsFaux client{std::string(R"({"version":"0.0.1","nouveautes":[],"date":"2026-01-01"})")};
  codes::essai::FauxEmplacements emplacements{dossier.chemin()};
  codes::BaseCodes base{plateforme::fichiers_posix(), [this] { return emplacements.dossier_donnees(); }};
  // Declared last, so it is destroyed before the services its bodies use.
  pont::TableCommandes table;
};

TEST_F(TableDesCommandes, ChaqueNomDeLaTableASonCorps) {
  for (std::string_view nom : pont::noms_des_commandes()) {
    const std::string n(nom);
    Appel a;
    a.commande = n;
    a.arguments = Json::object();
    a.depuis_fenetre = false;  // imprimer refuse alors sans rien demander
    pont::Reponse r = (*table.corps(n))(a);
    // With empty arguments many bodies may fail, and that is accepted: only the text of the "not
    // available" error counts as a missing body. A success is compared as an empty text.
    EXPECT_NE(r.est_ok() ? "" : r.texte(), pont::erreur_non_disponible(n).texte()) << n;
  }
}

TEST_F(TableDesCommandes, ChaqueCorpsParleAuxServicesDonnes) {
  EXPECT_TRUE(appeler("ouvrir_lien", {{"url", "https://exemple.fr/"}}).est_ok());
  EXPECT_EQ(lanceur.ouverts, std::vector<std::string>{"https://exemple.fr/"});

  ASSERT_TRUE(appeler("secret_ecrire", {{"compte", "mdp-copies"}, {"valeur", "s3cret"}}).est_ok());
  EXPECT_EQ(appeler("secret_lire", {{"compte", "mdp-copies"}}).valeur(), "s3cret");

  EXPECT_EQ(appeler("copies_lister").valeur().dump(), "[]");
  // The test never creates this folder itself, so its presence shows the commands work under the
  // application folder they were given.
  EXPECT_TRUE(fs::is_directory(dossier.chemin() / "app" / "Sauvegardes"));
  ASSERT_TRUE(appeler("copies_montrer").est_ok());
  // The link opened earlier is still first in the list, hence back().
  EXPECT_EQ(lanceur.ouverts.back(), (dossier.chemin() / "app" / "Sauvegardes").string());

  // Le chemin choisi passe par le texte que la plateforme en donne.
  dialogues.reponse = std::optional<fs::path>(dossier.chemin() / "externe");
  EXPECT_EQ(appeler("dossier_externe_choisir").valeur(), "<" + (dossier.chemin() / "externe").string() + ">");

  EXPECT_TRUE(appeler("maj_verifier").est_ok());
  EXPECT_FALSE(client.demandee.empty());

  // Nothing has been indexed in this new database, so the state is an empty object.
  EXPECT_EQ(appeler("codes_index_etat").valeur().dump(), "{}");
  EXPECT_EQ(appeler("codes_lire_pack", {{"slug", "Majuscule"}}).texte(), "nom de code invalide");
  EXPECT_EQ(appeler("maj_active").valeur(), true);
}

}  // namespace
}  // namespace ordalis::app
