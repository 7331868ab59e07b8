/*
 * Creates private directories and removes group and other permissions from existing trees. The
 * recursive walk works from open directory descriptors rather than full paths, and passes over
 * entries it cannot inspect or open.
 */
#include "config/droits.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

namespace ordalis::config {

namespace {

// Un descripteur ouvert sans suivre de lien : le parcours ne sort jamais du dossier de départ.
void resserrer_sous(int dossier_fd, int profondeur) {
  if (profondeur > 64) return;
  // On success the stream owns dossier_fd and closedir closes it; on failure the descriptor must
  // still be closed here.
  DIR* d = ::fdopendir(dossier_fd);
  if (d == nullptr) {
    ::close(dossier_fd);
    return;
  }
  while (const dirent* e = ::readdir(d)) {
    if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
    struct stat st;
    if (::fstatat(::dirfd(d), e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
    // fchmodat with no flags follows links, so without this test the link's target would be
    // changed.
    if (S_ISLNK(st.st_mode)) continue;
    // The mask keeps the owner's bits and the special bits: 0755 becomes 0700 and 0644 becomes
    // 0600.
    if ((st.st_mode & 077) != 0) (void)::fchmodat(::dirfd(d), e->d_name, st.st_mode & 07700, 0);
    if (S_ISDIR(st.st_mode)) {
      const int fd = ::openat(::dirfd(d), e->d_name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
      if (fd >= 0) resserrer_sous(fd, profondeur + 1);
    }
  }
  ::closedir(d);
}

}  // namespace

Statut creer_dossier_prive(const Chemin& dossier) {
  if (dossier.has_parent_path() && dossier.parent_path() != dossier) {
    std::error_code e;
    std::filesystem::create_directories(dossier.parent_path(), e);
    if (e) return erreur_systeme(e.value());
  }
  if (::mkdir(dossier.c_str(), 0700) == 0) return Statut::ok();
  // EEXIST is also returned when the path is a plain file, hence the directory check below.
  if (errno != EEXIST) return erreur_systeme(errno);
  struct stat st;
  if (::stat(dossier.c_str(), &st) != 0) return erreur_systeme(errno);
  if (!S_ISDIR(st.st_mode)) return erreur_systeme(ENOTDIR);
  if ((st.st_mode & 077) != 0 && ::chmod(dossier.c_str(), st.st_mode & 07700) != 0) return erreur_systeme(errno);
  return Statut::ok();
}

void resserrer_droits(const Chemin& dossier) {
  struct stat st;
  // lstat does not follow links, so a starting path that is itself a link is left alone.
  if (::lstat(dossier.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return;
  if ((st.st_mode & 077) != 0) (void)::chmod(dossier.c_str(), st.st_mode & 07700);
  const int fd = ::open(dossier.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd >= 0) resserrer_sous(fd, 0);
}

}  // namespace ordalis::config
