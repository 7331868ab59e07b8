// Le client HTTPS et la recherche de mise à jour contre un serveur local, avec son propre certificat
// fait au moment du test.
#include "adaptateurs/client_curl.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>

#include "donnees/maj.h"
#include "faux/dossier_temporaire.h"

namespace ordalis::plateforme {
namespace {

namespace fs = std::filesystem;
using pont::Json;

// Un certificat auto-signé pour 127.0.0.1 et le serveur Node qui le présente, partagés par la suite.
class ServeurHttps : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dossier_ = new faux::DossierTemporaire();
    const fs::path& d = dossier_->chemin();
    // The address goes in subjectAltName because clients check an IP address there. The key is
    // left unencrypted so that the server can load it without a passphrase.
    std::string commande = "openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=127.0.0.1 "
                           "-addext subjectAltName=IP:127.0.0.1 -keyout '" + (d / "cle.pem").string() +
                           "' -out '" + (d / "cert.pem").string() + "' 2>/dev/null";
    ASSERT_EQ(std::system(commande.c_str()), 0);
    // publier writes into this folder and does not create it.
    fs::create_directories(d / "site/Ordalis-Site/logiciels");
    int tube[2];
    ASSERT_EQ(::pipe(tube), 0);
    pid_ = ::fork();
    if (pid_ == 0) {
      ::dup2(tube[1], 1);
      ::close(tube[0]);
      // In the child, standard output is now the pipe, so what the script prints reaches the
      // parent. If node cannot start, _exit ends the child without running the test program's exit
      // handlers.
      std::string script = std::string(ORDALIS_SOURCE) + "/tests/cpp/linux/serveur_https.js";
      ::execlp("node", "node", script.c_str(), (d / "cert.pem").c_str(), (d / "cle.pem").c_str(),
               (d / "site").c_str(), nullptr);
      ::_exit(127);
    }
    ::close(tube[1]);
    // Reading the port line makes the parent wait for the server. Because the parent has closed
    // its own write end, a child that dies early gives end of file and a failed assertion, not a
    // hang.
    char ligne[32] = {};
    FILE* f = ::fdopen(tube[0], "r");
    ASSERT_NE(std::fgets(ligne, sizeof ligne, f), nullptr);
    std::fclose(f);
    // Text that is not a number gives 0, which the next assertion rejects.
    port_ = std::atoi(ligne);
    ASSERT_GT(port_, 0);
  }
  static void TearDownTestSuite() {
    // The guard matters: with pid_ still at -1, kill would signal every process the user may
    // signal. Waiting afterwards reaps the server before its folder is deleted.
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      ::waitpid(pid_, nullptr, 0);
    }
    delete dossier_;
  }
  static std::string base() { return "https://127.0.0.1:" + std::to_string(port_) + "/"; }
  static std::string racine() { return base() + "Ordalis-Site/"; }
  // Replaces the file served to the whole suite, so a test that depends on its content must
  // publish first.
  static void publier(const std::string& corps) {
    faux::ecrire(dossier_->chemin() / "site/Ordalis-Site/logiciels/version.json", corps);
  }
  // The self-signed certificate serves as its own authority. The other two options are the
  // eight-second delay and the 100000-byte cap exercised below.
  static ClientCurl client_de_confiance() {
    return ClientCurl(ClientCurl::Options{8000, 100000, (dossier_->chemin() / "cert.pem").string()});
  }
  static std::string texte(const pont::Reponse& r) { return r.est_ok() ? r.valeur().dump() : "ERREUR: " + r.texte(); }

  static inline faux::DossierTemporaire* dossier_ = nullptr;
  static inline pid_t pid_ = -1;
  static inline int port_ = 0;
};

TEST_F(ServeurHttps, VerifierDeBoutEnBout) {
  Json quinze = Json::array();
  for (int i = 1; i <= 15; ++i) quinze.push_back("n" + std::to_string(i));
  publier(Json({{"version", "1.3.1.0"}, {"lien", racine() + "dl.html"}, {"date", "2025-06-01"}, {"nouveautes", quinze}}).dump());
  ClientCurl client = client_de_confiance();
  donnees::ReglagesMaj reglages{racine(), "1.3.1"};
  auto r = donnees::maj_verifier(client, reglages, pont::Appel{});
  ASSERT_TRUE(r.est_ok()) << r.texte();
  EXPECT_EQ(r.valeur()["nouvelle"], true);
  EXPECT_EQ(r.valeur()["lien"], racine() + "dl.html");
  EXPECT_EQ(r.valeur()["nouveautes"].size(), 12u);
  EXPECT_EQ(r.valeur().begin().key(), "courante");
}

TEST_F(ServeurHttps, CentMilleOctets) {
  ClientCurl client = client_de_confiance();
  donnees::ReglagesMaj reglages{racine(), "1.3.1"};
  // Pads the JSON to an exact size: the fixed parts take 22 and 2 bytes, so a total of 100001
  // needs 99977 letters. A total below 24 would wrap around.
  auto corps = [](std::size_t total) {
    std::string debut = R"({"version":"1.4","x":")", fin = "\"}";
    return debut + std::string(total - debut.size() - fin.size(), 'a') + fin;
  };
  // One byte over the cap, so the cut removes the closing brace and the JSON no longer parses,
  // although the transfer itself succeeds.
  publier(corps(100001));
  auto obtenu = client.obtenir(reglages.flux());
  ASSERT_TRUE(obtenu.est_ok()) << obtenu.texte();  // coupé, sans erreur
  EXPECT_EQ(obtenu.valeur().size(), 100000u);
  EXPECT_EQ(texte(donnees::maj_verifier(client, reglages, pont::Appel{})), "ERREUR: réponse illisible");
  publier(corps(99990));
  EXPECT_TRUE(donnees::maj_verifier(client, reglages, pont::Appel{}).est_ok());
}

TEST_F(ServeurHttps, ErreursDuClient) {
  ClientCurl client = client_de_confiance();
  auto absent = client.obtenir(base() + "absent.json");
  ASSERT_FALSE(absent.est_ok());
  EXPECT_NE(absent.texte().find("404"), std::string::npos) << absent.texte();
  // Ni http en clair, ni redirection vers http.
  EXPECT_FALSE(client.obtenir("http://127.0.0.1:" + std::to_string(port_) + "/").est_ok());
  // Here the first request is HTTPS, so the refusal has to come while following the redirection.
  EXPECT_FALSE(client.obtenir(base() + "vers-http").est_ok());
}

TEST_F(ServeurHttps, CertificatInconnuRefuse) {
  publier(R"({"version":"9"})");
  ClientCurl systeme;  // le magasin d'autorités du système ne connaît pas ce certificat
  auto r = systeme.obtenir(racine() + "logiciels/version.json");
  ASSERT_FALSE(r.est_ok());
  // Checks that there is a message, without fixing its wording.
  EXPECT_FALSE(r.texte().empty());
}

TEST_F(ServeurHttps, DelaiDeHuitSecondes) {
  ClientCurl client = client_de_confiance();
  // A steady clock keeps the measure unaffected by changes to the system time.
  auto debut = std::chrono::steady_clock::now();
  auto r = client.obtenir(base() + "lent");
  double secondes = std::chrono::duration<double>(std::chrono::steady_clock::now() - debut).count();
  ASSERT_FALSE(r.est_ok());
  EXPECT_FALSE(r.texte().empty());
  // Jamais avant les huit secondes ; au-delà, la marge d'une machine chargée (une limite de dix
  // secondes échouerait encore).
  EXPECT_GE(secondes, 7.9);
  EXPECT_LT(secondes, 9.5);
}

}  // namespace
}  // namespace ordalis::plateforme
