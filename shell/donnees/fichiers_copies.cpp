#include "donnees/fichiers_copies.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include "donnees/nom_copie.h"

namespace ordalis::donnees {
namespace {

// Écrit tout, en reprenant après une interruption ou une écriture partielle.
bool ecrire_tout(int fd, std::string_view octets) {
  while (!octets.empty()) {
    ssize_t n = ::write(fd, octets.data(), octets.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    octets.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// Le renommage n'est durable qu'une fois le dossier lui-même poussé sur le disque.
void pousser_dossier(const Chemin& dossier) {
  int fd = ::open(dossier.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  (void)::fsync(fd);
  ::close(fd);
}

}  // namespace

Statut ecrire_atomique(const Chemin& cible, std::string_view octets) {
  Chemin temporaire = cible;
  temporaire.replace_extension("tmp");
  int fd = ::open(temporaire.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return erreur_systeme(errno);
  // Un temporaire laissé par une ancienne version a pu garder d'autres droits.
  bool ok = ::fchmod(fd, 0600) == 0 && ecrire_tout(fd, octets);
  // Sans fsync, une panne juste après le renommage peut laisser un fichier vide sous le nom du jour,
  // que la reprise prendrait pour la copie la plus récente.
  ok = ok && ::fsync(fd) == 0;
  int erreur = ok ? 0 : errno;
  if (::close(fd) != 0 && ok) {
    ok = false;
    erreur = errno;
  }
  // Un temporaire à moitié écrit (disque plein) garderait la place prise et des données en clair.
  if (!ok) {
    (void)::unlink(temporaire.c_str());
    return erreur_systeme(erreur);
  }
  if (::rename(temporaire.c_str(), cible.c_str()) != 0) {
    erreur = errno;
    (void)::unlink(temporaire.c_str());
    return erreur_systeme(erreur);
  }
  pousser_dossier(cible.parent_path().empty() ? Chemin(".") : cible.parent_path());
  return Statut::ok();
}

std::vector<std::string> lister_copies(const Chemin& dossier) {
  std::vector<std::string> noms;
  DIR* d = ::opendir(dossier.c_str());
  if (!d) return noms;
  while (dirent* e = ::readdir(d)) {
    // Un nom valide est de l'ASCII : un nom qui n'est pas de l'UTF-8 échoue déjà ici.
    if (nom_de_copie_valide(e->d_name)) noms.emplace_back(e->d_name);
  }
  ::closedir(d);
  std::sort(noms.begin(), noms.end());
  std::reverse(noms.begin(), noms.end());
  return noms;
}

void elaguer_copies(const Chemin& dossier, std::size_t garder, std::string_view ecrit) {
  std::vector<std::string> noms = lister_copies(dossier);
  auto position = std::find(noms.begin(), noms.end(), ecrit);
  bool present = position != noms.end();
  // La copie qu'on vient d'écrire prend toujours l'une des places, même quand des noms (une horloge
  // avancée, un fichier à la main) la précèdent : sinon l'élagage l'effacerait en répondant succès.
  std::size_t places = present && garder > 0 ? garder - 1 : garder;
  std::size_t gardes = 0;
  for (const std::string& nom : noms) {
    if (nom == ecrit) continue;
    if (gardes < places) {
      ++gardes;
      continue;
    }
    // unlink et non remove : un dossier vide qui porterait un nom de copie n'est pas à nous.
    (void)::unlink((dossier / nom).c_str());
  }
  if (present && static_cast<std::size_t>(position - noms.begin()) >= garder) {
    std::fprintf(stderr, "[Ordalis] copies : des noms plus récents que %.*s l'ont précédée, elle est gardée\n",
                 static_cast<int>(ecrit.size()), ecrit.data());
  }
}

std::uint64_t taille_fichier(const Chemin& chemin) {
  struct stat s;
  if (::stat(chemin.c_str(), &s) != 0) return 0;
  return static_cast<std::uint64_t>(s.st_size);
}

Resultat<std::string> lire_fichier(const Chemin& chemin) {
  int fd = ::open(chemin.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return erreur_systeme(errno);
  std::string contenu;
  struct stat s;
  if (::fstat(fd, &s) == 0 && s.st_size > 0) contenu.reserve(static_cast<std::size_t>(s.st_size));
  char tampon[65536];
  for (;;) {
    ssize_t n = ::read(fd, tampon, sizeof tampon);
    if (n < 0) {
      if (errno == EINTR) continue;
      int erreur = errno;
      ::close(fd);
      return erreur_systeme(erreur);
    }
    if (n == 0) break;
    contenu.append(tampon, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return contenu;
}

Statut ecrire_direct(const Chemin& chemin, std::string_view octets) {
  int fd = ::open(chemin.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return erreur_systeme(errno);
  bool ok = ecrire_tout(fd, octets);
  int erreur = ok ? 0 : errno;
  if (::close(fd) != 0 && ok) {
    ok = false;
    erreur = errno;
  }
  return ok ? Statut::ok() : erreur_systeme(erreur);
}

Statut creer_dossier(const Chemin& dossier) {
  if (::mkdir(dossier.c_str(), 0700) == 0 || errno == EEXIST) return Statut::ok();
  return erreur_systeme(errno);
}

}  // namespace ordalis::donnees
