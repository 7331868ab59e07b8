// Les noms de copies de sécurité et les règles de liste et d'élagage, sur un vrai dossier : une
// ligne par fichier présent, la première ligne est la copie qu'on vient d'écrire, le premier octet
// le nombre de copies à garder.
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <set>

#include "commun.h"
#include "donnees/fichiers_copies.h"
#include "donnees/nom_copie.h"
#include "plateforme/linux/fichiers_posix.h"

using namespace ordalis;
namespace fs = std::filesystem;

namespace {

bool nom_de_fichier_possible(std::string_view nom) {
  return !nom.empty() && nom.size() <= 255 && nom != "." && nom != ".." && nom.find('/') == std::string_view::npos &&
         nom.find('\0') == std::string_view::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* donnees, std::size_t taille) {
  if (taille < 1) return 0;
  const std::size_t garder = donnees[0] % 10;
  std::vector<std::string_view> noms = fuzz::lignes(fuzz::entree(donnees + 1, taille - 1));
  if (noms.size() > 40) noms.resize(40);

  for (std::string_view nom : noms) {
    if (!donnees::nom_de_copie_valide(nom)) continue;
    EXIGER(nom.size() >= 13 && nom.size() <= 59);
    EXIGER(nom.starts_with("ordalis-auto-") && nom.ends_with(".json"));
    EXIGER(nom_de_fichier_possible(nom));
  }

  const fs::path dossier = fuzz::dossier_processus() / "copies";
  std::error_code ec;
  fs::remove_all(dossier, ec);
  fs::create_directories(dossier, ec);
  std::set<std::string> valides, autres;
  for (std::string_view nom : noms) {
    if (!nom_de_fichier_possible(nom)) continue;
    const fs::path chemin = dossier / std::string(nom);
    const int fd = ::open(chemin.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) continue;
    ::close(fd);
    (donnees::nom_de_copie_valide(nom) ? valides : autres).insert(std::string(nom));
  }

  // La liste : tous les noms valides, seulement eux, du plus récent au plus ancien.
  std::vector<std::string> liste = donnees::lister_copies(plateforme::fichiers_posix(), dossier);
  EXIGER(std::set<std::string>(liste.begin(), liste.end()) == valides);
  EXIGER(std::is_sorted(liste.rbegin(), liste.rend()));

  // L'élagage : la copie écrite reste, les autres fichiers ne sont pas touchés, au plus `garder`
  // copies (une de plus quand la copie écrite n'était pas parmi elles et qu'il n'en faut garder aucune).
  const std::string ecrit = noms.empty() ? std::string() : std::string(noms[0]);
  donnees::elaguer_copies(plateforme::fichiers_posix(), dossier, garder, ecrit);
  std::vector<std::string> reste = donnees::lister_copies(plateforme::fichiers_posix(), dossier);
  if (valides.count(ecrit)) EXIGER(std::find(reste.begin(), reste.end(), ecrit) != reste.end());
  EXIGER(reste.size() <= std::max<std::size_t>(garder, valides.count(ecrit) ? 1 : 0));
  for (const std::string& autre : autres) EXIGER(fs::exists(dossier / autre, ec));
  return 0;
}
