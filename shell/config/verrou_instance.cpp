#include "config/verrou_instance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

namespace ordalis::config {

Resultat<VerrouInstance> VerrouInstance::prendre(const std::filesystem::path& dossier) {
  const std::filesystem::path chemin = dossier / kFichierVerrou;
  int fd = ::open(chemin.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return erreur_systeme(errno);
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    int e = errno;
    ::close(fd);
    if (e == EWOULDBLOCK) return Statut::erreur(kTexteDejaOuvert);
    return erreur_systeme(e);
  }
  return VerrouInstance(fd);
}

VerrouInstance::VerrouInstance(VerrouInstance&& autre) noexcept : fd_(autre.fd_) { autre.fd_ = -1; }

VerrouInstance::~VerrouInstance() {
  if (fd_ >= 0) ::close(fd_);
}

}  // namespace ordalis::config
