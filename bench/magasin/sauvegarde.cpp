// Banc : une sauvegarde de 10 000 clés modifiées (valeurs de 1 Ko), première écriture puis
// remplacement, à côté d'une référence qui écrit les mêmes fichiers sans temporaire ni forçage.
// Usage : build/bench/magasin/banc_magasin_sauvegarde [dossier, par défaut le dossier temporaire]
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "stockage/entree.h"
#include "plateforme/linux/fichiers_posix.h"
#include "stockage/magasin.h"

namespace {

using namespace ordalis::stockage;
using Horloge = std::chrono::steady_clock;
constexpr int kCles = 10000;

double ms_depuis(Horloge::time_point debut) {
  return std::chrono::duration<double, std::milli>(Horloge::now() - debut).count();
}

std::string valeur(int i, int tour) {
  std::string v = "{\"i\":" + std::to_string(i) + ",\"tour\":" + std::to_string(tour) + ",\"texte\":\"";
  v.resize(1020, 'x');
  return v + "\"}";
}

double sauvegarde(Magasin& magasin, int tour) {
  for (int i = 0; i < kCles; ++i) magasin.ecrire("sj-cle-" + std::to_string(i), valeur(i, tour));
  const auto debut = Horloge::now();
  magasin.sauver();
  return ms_depuis(debut);
}

double reference(const std::filesystem::path& dossier) {
  std::filesystem::create_directories(dossier);
  const auto debut = Horloge::now();
  for (int i = 0; i < kCles; ++i) {
    const std::string cle = "sj-cle-" + std::to_string(i);
    const std::string v = valeur(i, 0);
    const int fd = ::open(chemin_entree(dossier, cle).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0 || ::write(fd, v.data(), v.size()) != static_cast<ssize_t>(v.size())) std::abort();
    ::close(fd);
  }
  return ms_depuis(debut);
}

}  // namespace

int main(int argc, char** argv) {
  const std::filesystem::path racine = argc > 1 ? std::filesystem::path(argv[1]) : std::filesystem::temp_directory_path();
  std::string modele = (racine / "banc-magasin-XXXXXX").string();
  if (::mkdtemp(modele.data()) == nullptr) return 1;
  const std::filesystem::path dossier = modele;

  // En alternance : première écriture, référence, remplacement, référence ; la meilleure référence.
  auto magasin = Magasin::charger(ordalis::plateforme::fichiers_posix(), dossier / "app");
  const double premiere = sauvegarde(*magasin, 1);
  double ref = reference(dossier / "reference");
  const double remplacement = sauvegarde(*magasin, 2);
  std::filesystem::remove_all(dossier / "reference");
  ref = std::min(ref, reference(dossier / "reference"));
  // Les anciennes entrées sont libérées après la sauvegarde, sur un fil à part : la destruction
  // l'attend, et sa durée est dite à part.
  auto debut_vidage = Horloge::now();
  magasin.reset();
  const double vidage = ms_depuis(debut_vidage);
  std::filesystem::remove_all(dossier);
  double charge[3] = {0, 0, 0};
  if (::getloadavg(charge, 3) != 3) charge[0] = charge[1] = charge[2] = -1;

  std::printf("sauvegarde de %d clés modifiées (1 Ko chacune)\n", kCles);
  std::printf("  première écriture : %8.1f ms   (cible < 2000 ms : %s)\n", premiere, premiere < 2000 ? "tenue" : "MANQUÉE");
  std::printf("  remplacement      : %8.1f ms   (cible < 2000 ms : %s)\n", remplacement,
              remplacement < 2000 ? "tenue" : "MANQUÉE");
  std::printf("  référence (écriture simple, ni temporaire ni forçage) : %8.1f ms\n", ref);
  std::printf("  reste du vidage des anciennes entrées, après la référence : %8.1f ms\n", vidage);
  std::printf("  rapports : première %.2f×, remplacement %.2f× la référence\n", premiere / ref, remplacement / ref);
  std::printf("charge de la machine (1, 5, 15 min) : %.2f %.2f %.2f\n", charge[0], charge[1], charge[2]);
  return 0;
}
