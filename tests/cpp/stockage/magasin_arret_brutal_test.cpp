// Un processus tué (SIGKILL) au milieu d'une rafale d'écritures ne laisse jamais d'entrée à moitié
// écrite, et toute clé acquittée plus d'une période de sauvegarde avant l'arrêt est sur le disque
// avec sa dernière valeur. Le programme de test se relance lui-même comme enfant.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <map>
#include <random>
#include <sstream>
#include <thread>

#include "faux/dossier_temporaire.h"
#include "faux/fichiers_faillibles.h"
#include "stockage/entree.h"
#include "stockage/protocole.h"

namespace ordalis::stockage {
namespace {

using namespace std::chrono_literals;

constexpr const char* kVariable = "ORDALIS_RAFALE_DOSSIER";
constexpr int kAcquits = 3;  // descripteur des acquittements de l'enfant (sa sortie standard est celle de gtest)
constexpr int kCles = 24;
// Une sauvegarde commence une période après l'acquittement, ou dès la fin de celle en cours (elles ne
// se chevauchent jamais) ; la marge couvre ces deux durées sur un disque lent ou une machine chargée
// (vu jusqu'à plus de deux secondes sous ASan, quand d'autres programmes chargent le disque).
constexpr auto kAcquiseSure = kDelaiSauvegarde + 3000ms;

long long maintenant_ns() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec * 1000000000LL + t.tv_nsec;
}

std::string nom_cle(int i) {
  return i < 2 ? std::string(270, static_cast<char>('x' + i)) : "k" + std::to_string(i) + ".\xC3\xA9";
}

// « clé;numéro;n;<n octets>;fin » : une valeur tronquée se voit.
std::string valeur(const std::string& cle, long numero, std::size_t n) {
  return cle + ";" + std::to_string(numero) + ";" + std::to_string(n) + ";" +
         std::string(n, static_cast<char>('a' + numero % 26)) + ";fin";
}

// Le numéro d'une valeur entière de cette clé, ou -1.
long numero_de(const std::string& cle, const std::string& v) {
  std::istringstream flux(v);
  std::string c, numero, n;
  if (!std::getline(flux, c, ';') || !std::getline(flux, numero, ';') || !std::getline(flux, n, ';')) return -1;
  if (c != cle) return -1;
  const long num = std::stol(numero);
  return v == valeur(cle, num, std::stoul(n)) ? num : -1;
}

// L'enfant : écrit sans fin par le protocole et acquitte chaque réponse « clé numéro instant ».
TEST(ArretBrutal, Enfant) {
  const char* dossier = std::getenv(kVariable);
  if (dossier == nullptr) GTEST_SKIP() << "lancé seulement par ArretBrutal.RafalesTueesAuHasard";
  Magasin::ouvrir(plateforme::fichiers_posix(), dossier);
  std::mt19937 hasard(static_cast<unsigned>(::getpid()));
  for (long numero = 0;; ++numero) {
    const int i = static_cast<int>(hasard() % kCles);
    const std::string cle = nom_cle(i);
    const std::size_t taille = hasard() % 4 == 0 ? 40000 + hasard() % 60000 : hasard() % 2000;
    std::string adresse = "/set?k=";
    for (const char c : cle) {
      char code[4];
      std::snprintf(code, sizeof code, "%%%02X", static_cast<unsigned char>(c));
      adresse += code;
    }
    const ReponseMagasin r =
        protocole_donnees({"POST", adresse, valeur(cle, numero, taille), std::string(kOrigineApplication)});
    if (r.statut != 200) std::abort();
    const std::string ligne = std::to_string(i) + " " + std::to_string(numero) + " " +
                              std::to_string(maintenant_ns()) + "\n";
    if (::write(kAcquits, ligne.data(), ligne.size()) < 0) std::abort();
    std::this_thread::sleep_for(std::chrono::microseconds(hasard() % 3000));
  }
}

struct Acquit {
  long numero;
  long long instant;
};

struct Course {
  faux::DossierTemporaire dossier;
  pid_t pid = -1;
  int sortie = -1;
  long long tue_a = 0;
  std::chrono::milliseconds vie{0};  // comptée depuis le premier acquittement
  std::atomic<long long> premier{0};  // instant du premier acquittement reçu, 0 avant
  std::string lu;
};

void lancer(Course& course) {
  int tube[2];
  ASSERT_EQ(::pipe2(tube, O_CLOEXEC), 0);
  course.pid = ::fork();
  ASSERT_GE(course.pid, 0);
  if (course.pid == 0) {
    ::dup2(tube[1], kAcquits);
    const int nul = ::open("/dev/null", O_WRONLY);
    ::dup2(nul, STDOUT_FILENO);
    ::dup2(nul, STDERR_FILENO);
    ::setenv(kVariable, course.dossier.chemin().c_str(), 1);
    const char* argv[] = {"/proc/self/exe", "--gtest_filter=ArretBrutal.Enfant", nullptr};
    ::execv("/proc/self/exe", const_cast<char* const*>(argv));
    ::_exit(127);
  }
  ::close(tube[1]);
  course.sortie = tube[0];
}

void lire_tout(Course& course) {
  char tampon[65536];
  ssize_t n;
  while ((n = ::read(course.sortie, tampon, sizeof tampon)) > 0) {
    if (course.premier.load() == 0) course.premier.store(maintenant_ns());
    course.lu.append(tampon, n);
  }
  ::close(course.sortie);
}

void verifier(const Course& course) {
  std::map<int, std::vector<Acquit>> acquits;
  std::istringstream lignes(course.lu);
  int i;
  Acquit a;
  while (lignes >> i >> a.numero >> a.instant) acquits[i].push_back(a);
  ASSERT_FALSE(acquits.empty()) << "l'enfant n'a rien écrit";
  const Chemin m = course.dossier.chemin() / "Magasin";
  const long long limite = course.tue_a - std::chrono::nanoseconds(kAcquiseSure).count();
  for (int k = 0; k < kCles; ++k) {
    const std::string cle = nom_cle(k);
    long attendu = -1;  // la dernière valeur acquittée assez tôt
    for (const Acquit& ac : acquits[k]) {
      if (ac.instant < limite) attendu = ac.numero;
    }
    Resultat<std::string> contenu = plateforme::fichiers_posix().lire(chemin_entree(m, cle));
    if (!contenu.est_ok()) {
      EXPECT_EQ(attendu, -1) << "clé " << k << " absente, acquittée " << attendu;
      continue;
    }
    auto entree = lire_entree(chemin_entree(m, cle).filename().string(), std::move(contenu).valeur());
    ASSERT_TRUE(entree.has_value()) << "entrée illisible, clé " << k;
    const long numero = numero_de(cle, entree->second);
    ASSERT_GE(numero, 0) << "entrée à moitié écrite, clé " << k;
    EXPECT_GE(numero, attendu) << "clé " << k << " : valeur plus ancienne que la dernière acquittée";
  }
}

TEST(ArretBrutal, RafalesTueesAuHasard) {
  constexpr int kTours = 5, kEnParallele = 4;
  std::mt19937 hasard(std::random_device{}());
  for (int tour = 0; tour < kTours; ++tour) {
    std::vector<std::unique_ptr<Course>> courses;
    for (int c = 0; c < kEnParallele; ++c) {
      courses.push_back(std::make_unique<Course>());
      lancer(*courses.back());
    }
    std::vector<std::thread> lecteurs;
    for (auto& c : courses) lecteurs.emplace_back([&c] { lire_tout(*c); });
    // Les vies couvrent 0,3 à 6 s après la première écriture (avant, pendant et après une ou
    // plusieurs sauvegardes), avec un peu de hasard pour tomber ailleurs dans une sauvegarde à chaque
    // passage. Un enfant lent à démarrer (machine chargée) est attendu jusqu'à 10 s.
    for (int c = 0; c < kEnParallele; ++c) {
      const int rang = c * kTours + tour;
      courses[c]->vie = std::chrono::milliseconds(300 + rang * 5700 / (kTours * kEnParallele) + hasard() % 100);
    }
    std::vector<Course*> par_echeance;
    for (auto& c : courses) par_echeance.push_back(c.get());
    std::sort(par_echeance.begin(), par_echeance.end(), [](Course* a, Course* b) { return a->vie < b->vie; });
    for (Course* c : par_echeance) {
      const auto limite = std::chrono::steady_clock::now() + 10s;
      while (c->premier.load() == 0 && std::chrono::steady_clock::now() < limite) std::this_thread::sleep_for(5ms);
      const long long echeance = c->premier.load() + std::chrono::nanoseconds(c->vie).count();
      while (maintenant_ns() < echeance) std::this_thread::sleep_for(1ms);
      c->tue_a = maintenant_ns();
      ::kill(c->pid, SIGKILL);
    }
    for (auto& c : courses) {
      int etat = 0;
      ::waitpid(c->pid, &etat, 0);
      EXPECT_TRUE(WIFSIGNALED(etat) && WTERMSIG(etat) == SIGKILL) << "l'enfant s'est arrêté seul";
    }
    for (auto& l : lecteurs) l.join();
    for (auto& c : courses) verifier(*c);
  }
}

}  // namespace
}  // namespace ordalis::stockage
