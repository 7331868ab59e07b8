// Les commandes de secrets contre un vrai Secret Service (gnome-keyring dans une session D-Bus de test).
#include "adaptateurs/coffre_libsecret.h"

#include <spawn.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>

#include "donnees/secrets.h"

extern char** environ;

namespace ordalis::plateforme {
namespace {

using pont::Json;

// La sortie d'une commande du shell (pour secret-tool, l'outil du trousseau de l'utilisateur).
std::string sortie(const std::string& commande) {
  std::string texte;
  FILE* f = ::popen(commande.c_str(), "r");
  std::array<char, 4096> tampon;
  while (std::size_t n = std::fread(tampon.data(), 1, tampon.size(), f)) texte.append(tampon.data(), n);
  ::pclose(f);
  return texte;
}

std::string texte(const pont::Reponse& r) { return r.est_ok() ? r.valeur().dump() : "ERREUR: " + r.texte(); }

pont::Appel avec(const char* commande, Json arguments) {
  pont::Appel a;
  a.commande = commande;
  a.arguments = std::move(arguments);
  return a;
}

class Trousseau : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::getenv("DBUS_SESSION_BUS_ADDRESS")) GTEST_SKIP() << "pas de session D-Bus (scripts/tester en ouvre une)";
    // Chaque test part d'un trousseau sans nos éléments.
    for (const char* compte : {"mdp-copies", "cles-ia"}) ASSERT_TRUE(coffre_.effacer(compte).est_ok());
  }
  std::string lire(const char* compte) { return texte(donnees::secret_lire(coffre_, avec("secret_lire", {{"compte", compte}}))); }
  std::string ecrire(const char* compte, const std::string& valeur) {
    return texte(donnees::secret_ecrire(coffre_, avec("secret_ecrire", {{"compte", compte}, {"valeur", valeur}})));
  }
  CoffreLibsecret coffre_{"com.ordalis.ordalis"};
};

// Un seul test pour le vrai trousseau : ctest lance les tests en parallèle, et tous partagent les
// deux mêmes éléments.
TEST_F(Trousseau, AllerRetourLimitesEtElementEtranger) {
  SCOPED_TRACE("aller-retour");
  EXPECT_EQ(lire("cles-ia"), "null");
  EXPECT_EQ(ecrire("cles-ia", R"({"openai":"sk-1"})"), "null");
  EXPECT_EQ(sortie("secret-tool lookup service com.ordalis.ordalis account cles-ia"), R"({"openai":"sk-1"})");
  EXPECT_EQ(lire("cles-ia"), R"("{\"openai\":\"sk-1\"}")");
  EXPECT_NE(sortie("secret-tool search --all service com.ordalis.ordalis account cles-ia 2>&1").find("cles-ia.com.ordalis.ordalis"),
            std::string::npos);

  SCOPED_TRACE("espaces, suppression et limites");
  struct Cas { std::string valeur, ecrit, relu; };
  std::string emojis;
  for (int i = 0; i < 640; ++i) emojis += "😀";
  const std::string trop = "ERREUR: Attribute 'password encoded as UTF-16' is longer than platform limit of 2560 chars";
  const Cas cas[] = {
      {" a b ", "null", R"(" a b ")"},
      {"  {}  ", "null", "null"},
      {"", "null", "null"},  // supprimer un absent
      {std::string(1280, 'a'), "null", Json(std::string(1280, 'a')).dump()},
      {std::string(1281, 'a'), trop, Json(std::string(1280, 'a')).dump()},
      {emojis, "null", Json(emojis).dump()},
      {emojis + "a", trop, Json(emojis).dump()},
      {std::string("a\0b", 3), "null", R"("a\u0000b")"},
  };
  for (const Cas& c : cas) {
    EXPECT_EQ(ecrire("mdp-copies", c.valeur), c.ecrit) << c.valeur.substr(0, 12);
    EXPECT_EQ(lire("mdp-copies"), c.relu) << c.valeur.substr(0, 12);
  }

  SCOPED_TRACE("élément non UTF-8 posé par un autre outil");
  ASSERT_EQ(std::system("printf '\\377' | secret-tool store --label=x service com.ordalis.ordalis account mdp-copies"), 0);
  EXPECT_EQ(lire("mdp-copies"), "ERREUR: Data is not UTF-8 encoded");
  EXPECT_EQ(lire("MDP-COPIES"), "ERREUR: élément inconnu");
}

// Sans session D-Bus, le trousseau est inaccessible et le texte le dit. Le test se relance lui-même
// sans l'adresse du bus, parce que GLib garde la connexion de la session une fois ouverte.
TEST(TrousseauAbsent, HorsSession) {
  if (std::getenv("ORDALIS_ESSAI_HORS_SESSION")) {
    CoffreLibsecret coffre("com.ordalis.ordalis");
    auto r = coffre.lire("mdp-copies");
    ASSERT_FALSE(r.est_ok());
    EXPECT_EQ(r.texte().rfind("Couldn't access platform secure storage: ", 0), 0u) << r.texte();
    return;
  }
  std::string filtre = "--gtest_filter=TrousseauAbsent.HorsSession";
  char* argv[] = {const_cast<char*>("ordalis_tests_linux"), filtre.data(), nullptr};
  std::vector<std::string> env = {"ORDALIS_ESSAI_HORS_SESSION=1", "LANG=C", "HOME=/nonexistent"};
  if (const char* tmp = std::getenv("TMPDIR")) env.push_back(std::string("TMPDIR=") + tmp);
  std::vector<char*> envp;
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  pid_t pid;
  ASSERT_EQ(::posix_spawn(&pid, "/proc/self/exe", nullptr, nullptr, argv, envp.data()), 0);
  int statut = 0;
  ::waitpid(pid, &statut, 0);
  EXPECT_TRUE(WIFEXITED(statut) && WEXITSTATUS(statut) == 0);
}

}  // namespace
}  // namespace ordalis::plateforme
