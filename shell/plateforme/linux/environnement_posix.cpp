/*
 * Answers questions about the running process from the system itself: its variables, the home
 * directory of its account and the path of its executable. The object holds no state, so one
 * shared constant instance is enough.
 */
#include "plateforme/linux/environnement_posix.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <system_error>

namespace ordalis::plateforme {

namespace {

class EnvironnementPosix final : public Environnement {
 public:
  std::optional<std::string> variable(const char* nom) const override {
    const char* v = std::getenv(nom);
    if (v == nullptr) return std::nullopt;
    return std::string(v);
  }

  std::optional<Chemin> dossier_du_compte() const override {
    // Looked up by real user id in the account database, so the HOME variable has no influence
    // here.
    const passwd* compte = ::getpwuid(::getuid());
    if (compte == nullptr || compte->pw_dir == nullptr || compte->pw_dir[0] == '\0') return std::nullopt;
    return Chemin(compte->pw_dir);
  }

  Resultat<Chemin> executable() const override {
    std::error_code e;
    Chemin chemin = std::filesystem::read_symlink("/proc/self/exe", e);
    if (e) return erreur_systeme(e.value());
    return chemin;
  }
};

}  // namespace

const Environnement& environnement_posix() {
  static const EnvironnementPosix environnement;
  return environnement;
}

}  // namespace ordalis::plateforme
