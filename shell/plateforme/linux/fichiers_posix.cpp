#include "plateforme/linux/fichiers_posix.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>

namespace ordalis::plateforme {

namespace {

// Jusque-là, les fichiers sont forcés l'un après l'autre sur le fil appelant.
constexpr std::size_t kForcerUnParUn = 16;
// Au-delà, des fils forcent en même temps : le journal du système de fichiers regroupe leurs
// fdatasync dans un même commit. Un syncfs ferait payer aussi les données des autres programmes.
constexpr unsigned kFilsForcer = 16;

Statut derniere_erreur() { return erreur_systeme(errno); }

class Descripteur {
 public:
  explicit Descripteur(int fd) : fd_(fd) {}
  ~Descripteur() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descripteur(const Descripteur&) = delete;
  Descripteur& operator=(const Descripteur&) = delete;
  int get() const { return fd_; }
  // Ferme en rendant l'erreur de close, qui peut signaler une écriture perdue.
  Statut fermer() {
    const int fd = fd_;
    fd_ = -1;
    return ::close(fd) == 0 ? Statut::ok() : derniere_erreur();
  }

 private:
  int fd_;
};

// Lit jusqu'à `maximum` octets, en reprenant après une interruption ou une lecture partielle.
Resultat<std::string> lire_tout(int fd, std::size_t maximum) {
  std::string contenu;
  struct stat st;
  if (::fstat(fd, &st) == 0 && st.st_size > 0) {
    contenu.reserve(std::min(maximum, static_cast<std::size_t>(st.st_size)));
  }
  char tampon[65536];
  while (contenu.size() < maximum) {
    const ssize_t n = ::read(fd, tampon, std::min(sizeof tampon, maximum - contenu.size()));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return derniere_erreur();  // un dossier : EISDIR
    if (n == 0) break;
    contenu.append(tampon, static_cast<std::size_t>(n));
  }
  return contenu;
}

// Écrit tout, en reprenant après une interruption ou une écriture partielle.
Statut ecrire_tout(int fd, std::string_view octets) {
  while (!octets.empty()) {
    const ssize_t n = ::write(fd, octets.data(), octets.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return derniere_erreur();
    octets.remove_prefix(static_cast<std::size_t>(n));
  }
  return Statut::ok();
}

Statut forcer_un(const Chemin& fichier) {
  Descripteur fd(::open(fichier.c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.get() < 0) return derniere_erreur();
  if (::fdatasync(fd.get()) != 0) return derniere_erreur();
  return fd.fermer();
}

// Lance l'écriture du contenu vers le disque sans l'attendre, pour que les fdatasync qui suivent
// trouvent les blocs déjà placés ; ne garantit rien, fdatasync seul rend durable.
Statut amorcer_un(const Chemin& fichier) {
  Descripteur fd(::open(fichier.c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.get() < 0) return derniere_erreur();
  (void)::sync_file_range(fd.get(), 0, 0, SYNC_FILE_RANGE_WRITE);
  return fd.fermer();
}

// Beaucoup de fichiers : chaque fil prend le suivant, d'abord pour l'amorcer, puis pour le forcer.
// La première erreur arrête tous les fils et revient.
Statut forcer_en_parallele(const std::vector<Chemin>& fichiers) {
  std::atomic<std::size_t> suivant{0};
  std::atomic<bool> echec{false};
  std::mutex verrou;
  std::optional<Statut> erreur;
  const auto passe = [&](Statut (*operation)(const Chemin&)) {
    const auto travail = [&] {
      for (std::size_t i = suivant++; i < fichiers.size() && !echec.load(); i = suivant++) {
        Statut s = operation(fichiers[i]);
        if (s.est_ok()) continue;
        std::lock_guard<std::mutex> garde(verrou);
        if (!erreur) erreur = std::move(s);
        echec = true;
      }
    };
    suivant = 0;
    std::vector<std::thread> fils;
    for (unsigned n = 1; n < kFilsForcer; ++n) {
      try {
        fils.emplace_back(travail);
      } catch (const std::system_error&) {
        break;  // pas de fil de plus : ceux qui tournent, et l'appelant, font le reste
      }
    }
    travail();
    for (std::thread& f : fils) f.join();
  };
  passe(amorcer_un);
  if (!echec) passe(forcer_un);
  return erreur ? *erreur : Statut::ok();
}

// Un descripteur ouvert sans suivre de lien : le parcours ne sort jamais du dossier de départ.
void resserrer_sous(int dossier_fd, int profondeur) {
  if (profondeur > 64) {
    ::close(dossier_fd);
    return;
  }
  DIR* d = ::fdopendir(dossier_fd);
  if (d == nullptr) {
    ::close(dossier_fd);
    return;
  }
  while (const dirent* e = ::readdir(d)) {
    if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
    struct stat st;
    if (::fstatat(::dirfd(d), e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (S_ISLNK(st.st_mode)) continue;
    if ((st.st_mode & 077) != 0) (void)::fchmodat(::dirfd(d), e->d_name, st.st_mode & 07700, 0);
    if (S_ISDIR(st.st_mode)) {
      const int fd = ::openat(::dirfd(d), e->d_name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
      if (fd >= 0) resserrer_sous(fd, profondeur + 1);
    }
  }
  ::closedir(d);
}

// « Existe » veut dire ici : ses métadonnées se lisent, sans suivre un lien.
bool existe_sans_suivre(const Chemin& chemin) {
  std::error_code e;
  (void)std::filesystem::symlink_status(chemin, e);
  return !e;
}

Statut copier_sans_ecraser(const Chemin& source, const Chemin& cible) {
  namespace fs = std::filesystem;
  std::error_code e;
  fs::create_directories(cible, e);
  if (e) return erreur_systeme(e.value());
  fs::directory_iterator it(source, e);
  if (e) return erreur_systeme(e.value());
  for (; it != fs::directory_iterator(); it.increment(e)) {
    if (e) return erreur_systeme(e.value());
    const fs::directory_entry& entree = *it;
    const Chemin destination = cible / entree.path().filename();
    fs::file_status etat = entree.symlink_status(e);
    if (e) return erreur_systeme(e.value());
    if (fs::is_directory(etat)) {
      Statut s = copier_sans_ecraser(entree.path(), destination);
      if (!s.est_ok()) return s;
      continue;
    }
    if (existe_sans_suivre(destination)) continue;
    if (fs::is_symlink(etat)) {
      // Recréé tel quel : suivre un lien vers un dossier ferait boucler ou sortir du dossier copié.
      Chemin vers = fs::read_symlink(entree.path(), e);
      if (!e) fs::create_symlink(vers, destination, e);
    } else if (fs::is_regular_file(etat)) {
      fs::copy_file(entree.path(), destination, fs::copy_options::none, e);
    }
    // Tubes, sockets, périphériques : les ouvrir pourrait bloquer ; ils n'ont rien à reprendre.
    if (e) return erreur_systeme(e.value());
  }
  if (e) return erreur_systeme(e.value());
  return Statut::ok();
}

// Le verrou flock tient tant que le descripteur reste ouvert.
class VerrouFlock final : public Verrou {
 public:
  explicit VerrouFlock(int fd) : fd_(fd) {}
  ~VerrouFlock() override { ::close(fd_); }
  VerrouFlock(const VerrouFlock&) = delete;
  VerrouFlock& operator=(const VerrouFlock&) = delete;

 private:
  int fd_;
};

class FichiersPosix final : public Fichiers {
 public:
  Resultat<std::vector<std::string>> lister(const Chemin& dossier) override {
    DIR* d = ::opendir(dossier.c_str());
    if (d == nullptr) return derniere_erreur();
    std::vector<std::string> noms;
    while (const dirent* e = ::readdir(d)) {
      const std::string_view nom = e->d_name;
      if (nom != "." && nom != "..") noms.emplace_back(nom);
    }
    ::closedir(d);
    return noms;
  }

  Resultat<std::string> lire(const Chemin& fichier) override {
    Descripteur fd(::open(fichier.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0) return Statut::non_ouvert(derniere_erreur().texte());
    return lire_tout(fd.get(), std::string::npos);
  }

  Resultat<std::string> lire_debut(const Chemin& fichier, std::size_t n) override {
    Descripteur fd(::open(fichier.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
    if (fd.get() < 0) return Statut::non_ouvert(derniere_erreur().texte());
    return lire_tout(fd.get(), n);
  }

  bool existe(const Chemin& chemin) override {
    struct stat st;
    return ::stat(chemin.c_str(), &st) == 0;
  }

  bool est_dossier(const Chemin& chemin) override {
    struct stat st;
    return ::stat(chemin.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
  }

  Resultat<std::uint64_t> taille(const Chemin& fichier) override {
    struct stat st;
    if (::stat(fichier.c_str(), &st) != 0) return derniere_erreur();
    return static_cast<std::uint64_t>(st.st_size);
  }

  Statut creer_dossier(const Chemin& dossier) override {
    if (dossier.has_parent_path() && dossier.parent_path() != dossier) {
      std::error_code ec;
      std::filesystem::create_directories(dossier.parent_path(), ec);
    }
    if (::mkdir(dossier.c_str(), 0700) == 0) return Statut::ok();
    if (errno != EEXIST) return derniere_erreur();
    struct stat st;
    if (::stat(dossier.c_str(), &st) != 0) return derniere_erreur();
    if (!S_ISDIR(st.st_mode)) return erreur_systeme(ENOTDIR);
    // Un dossier venu d'ailleurs (copie, ancienne version) est ramené à l'utilisateur seul.
    if ((st.st_mode & 077) != 0 && ::chmod(dossier.c_str(), 0700) != 0) return derniere_erreur();
    return Statut::ok();
  }

  Statut ecrire(const Chemin& fichier, std::string_view octets, Droits droits) override {
    const mode_t mode = droits == Droits::prives ? 0600 : 0666;
    Descripteur fd(::open(fichier.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, mode));
    if (fd.get() < 0) return derniere_erreur();
    // Un temporaire resté d'avant garde son mode : il est ramené à 0600 avant d'être rempli.
    if (droits == Droits::prives && ::fchmod(fd.get(), 0600) != 0) return derniere_erreur();
    Statut s = ecrire_tout(fd.get(), octets);
    if (!s.est_ok()) return s;
    return fd.fermer();
  }

  Statut ajouter(const Chemin& fichier, std::string_view octets) override {
    Descripteur fd(::open(fichier.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC | O_NOFOLLOW));
    if (fd.get() < 0) return derniere_erreur();
    Statut s = ecrire_tout(fd.get(), octets);
    if (!s.est_ok()) return s;
    return fd.fermer();
  }

  Statut forcer(const std::vector<Chemin>& fichiers) override {
    if (fichiers.empty()) return Statut::ok();
    if (fichiers.size() <= kForcerUnParUn) {
      for (const Chemin& f : fichiers) {
        Statut s = forcer_un(f);
        if (!s.est_ok()) return s;
      }
      return Statut::ok();
    }
    return forcer_en_parallele(fichiers);
  }

  Statut renommer(const Chemin& de, const Chemin& vers) override {
    return ::rename(de.c_str(), vers.c_str()) == 0 ? Statut::ok() : derniere_erreur();
  }

  Statut lier(const Chemin& existant, const Chemin& nouveau) override {
    return ::link(existant.c_str(), nouveau.c_str()) == 0 ? Statut::ok() : derniere_erreur();
  }

  Statut supprimer(const Chemin& fichier) override {
    // unlink et non remove : un dossier qui porterait le nom d'un de nos fichiers n'est pas à nous.
    if (::unlink(fichier.c_str()) == 0 || errno == ENOENT) return Statut::ok();
    return derniere_erreur();
  }

  Statut forcer_dossier(const Chemin& dossier) override {
    Descripteur fd(::open(dossier.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.get() < 0) return derniere_erreur();
    if (::fsync(fd.get()) != 0) return derniere_erreur();
    return fd.fermer();
  }

  Statut copier_dossier(const Chemin& source, const Chemin& cible) override {
    return copier_sans_ecraser(source, cible);
  }

  void resserrer(const Chemin& dossier) override {
    struct stat st;
    if (::lstat(dossier.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return;
    if ((st.st_mode & 077) != 0) (void)::chmod(dossier.c_str(), st.st_mode & 07700);
    const int fd = ::open(dossier.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd >= 0) resserrer_sous(fd, 0);
  }

  Resultat<std::unique_ptr<Verrou>> verrouiller(const Chemin& fichier) override {
    const int fd = ::open(fichier.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return derniere_erreur();
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
      const int numero = errno;
      ::close(fd);
      if (numero == EWOULDBLOCK) return std::unique_ptr<Verrou>();
      return erreur_systeme(numero);
    }
    return std::unique_ptr<Verrou>(new VerrouFlock(fd));
  }

  void aleatoire(std::span<unsigned char> octets) override {
    std::size_t lus = 0;
    while (lus < octets.size()) {
      const ssize_t n = ::getrandom(octets.data() + lus, octets.size() - lus, 0);
      if (n > 0) lus += static_cast<std::size_t>(n);
    }
  }
};

}  // namespace

Fichiers& fichiers_posix() {
  static FichiersPosix* fichiers = new FichiersPosix;  // jamais détruit : des fils de sauvegarde s'en servent
  return *fichiers;
}

}  // namespace ordalis::plateforme
