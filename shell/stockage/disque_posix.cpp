// Le disque réel : appels POSIX, chaque errno devenu texte par erreur_systeme.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "stockage/disque.h"

namespace ordalis::stockage {

namespace {

// Au-delà, un seul syncfs coûte bien moins qu'un fdatasync par fichier (un commit de journal chacun).
constexpr std::size_t kForcerUnParUn = 16;

// It reads errno, so it must be called right after the failing call. In "return derniere_erreur()"
// the result is built before local destructors run, so the close done by Descripteur cannot
// overwrite the code first.
Statut derniere_erreur() { return erreur_systeme(errno); }

// Sole owner of a descriptor: every early return closes it. Copying is deleted because two owners
// would close the same number twice, and another thread may have been given that number in
// between.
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
    // Cleared before close, even if close then fails, so the destructor does not close the number
    // a second time.
    fd_ = -1;
    return ::close(fd) == 0 ? Statut::ok() : derniere_erreur();
  }

 private:
  int fd_;
};

// A read-only descriptor is enough: fdatasync flushes the file's data, whichever descriptor wrote
// it.
Statut forcer_un(const Chemin& fichier) {
  Descripteur fd(::open(fichier.c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.get() < 0) return derniere_erreur();
  if (::fdatasync(fd.get()) != 0) return derniere_erreur();
  return fd.fermer();
}

class DisquePosix final : public Disque {
 public:
  Resultat<std::vector<std::string>> lister(const Chemin& dossier) override {
    DIR* d = ::opendir(dossier.c_str());
    if (d == nullptr) return derniere_erreur();
    std::vector<std::string> noms;
    while (const dirent* e = ::readdir(d)) {
      // This view points into the entry readdir returned, which the next call may overwrite;
      // emplace_back makes the copy that lasts.
      const std::string_view nom = e->d_name;
      if (nom != "." && nom != "..") noms.emplace_back(nom);
    }
    ::closedir(d);
    return noms;
  }

  Resultat<std::string> lire(const Chemin& fichier) override {
    Descripteur fd(::open(fichier.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0) return derniere_erreur();
    std::string contenu;
    char tampon[65536];
    for (;;) {
      const ssize_t n = ::read(fd.get(), tampon, sizeof tampon);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return derniere_erreur();  // un dossier : EISDIR
      if (n == 0) break;
      contenu.append(tampon, static_cast<std::size_t>(n));
    }
    return contenu;
  }

  bool existe(const Chemin& chemin) override {
    struct stat st;
    return ::stat(chemin.c_str(), &st) == 0;
  }

  Statut creer_dossier(const Chemin& dossier) override {
    if (dossier.has_parent_path() && dossier.parent_path() != dossier) {
      std::error_code ec;
      // The error is dropped because mkdir below fails in turn when a parent is missing, and that
      // failure is the one returned.
      std::filesystem::create_directories(dossier.parent_path(), ec);
    }
    if (::mkdir(dossier.c_str(), 0700) == 0) return Statut::ok();
    // EEXIST only says the name is taken, so stat decides: a directory, or a link to one, is
    // accepted; anything else gives ENOTDIR.
    if (errno != EEXIST) return derniere_erreur();
    struct stat st;
    if (::stat(dossier.c_str(), &st) != 0) return derniere_erreur();
    if (!S_ISDIR(st.st_mode)) return erreur_systeme(ENOTDIR);
    // Un dossier venu d'ailleurs (copie, ancienne version) est ramené à l'utilisateur seul.
    if ((st.st_mode & 077) != 0 && ::chmod(dossier.c_str(), 0700) != 0) return derniere_erreur();
    return Statut::ok();
  }

  Statut ecrire(const Chemin& fichier, std::string_view octets) override {
    // O_NOFOLLOW refuses a symbolic link as last component, so O_TRUNC cannot empty a file
    // elsewhere. The 0600 given here counts only when the file is created.
    Descripteur fd(::open(fichier.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (fd.get() < 0) return derniere_erreur();
    // Un temporaire resté d'avant garde son mode : il est ramené à 0600 avant d'être rempli.
    if (::fchmod(fd.get(), 0600) != 0) return derniere_erreur();
    std::size_t fait = 0;
    // write may take fewer bytes than asked: if 60 of 100 go through, the next turn starts at
    // offset 60 with 40 left. With no bytes the loop is skipped and the file stays empty.
    while (fait < octets.size()) {
      const ssize_t n = ::write(fd.get(), octets.data() + fait, octets.size() - fait);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return derniere_erreur();
      fait += static_cast<std::size_t>(n);
    }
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
    // syncfs flushes the whole file system that holds the first file, so the list must not span
    // several. 16 files still go one by one; 17 come here.
    Descripteur fd(::open(fichiers.front().c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0) return derniere_erreur();
    if (::syncfs(fd.get()) != 0) return derniere_erreur();
    return fd.fermer();
  }

  Statut renommer(const Chemin& de, const Chemin& vers) override {
    return ::rename(de.c_str(), vers.c_str()) == 0 ? Statut::ok() : derniere_erreur();
  }

  Statut supprimer(const Chemin& fichier) override {
    if (::unlink(fichier.c_str()) == 0 || errno == ENOENT) return Statut::ok();
    return derniere_erreur();
  }

  Statut forcer_dossier(const Chemin& dossier) override {
    Descripteur fd(::open(dossier.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.get() < 0) return derniere_erreur();
    if (::fsync(fd.get()) != 0) return derniere_erreur();
    return fd.fermer();
  }
};

}  // namespace

Disque& disque_systeme() {
  static DisquePosix* disque = new DisquePosix;  // jamais détruit : des fils de sauvegarde s'en servent
  return *disque;
}

}  // namespace ordalis::stockage
