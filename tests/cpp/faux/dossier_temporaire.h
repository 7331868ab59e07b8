// Un dossier temporaire pour un test, supprimé avec son contenu à la fin.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace ordalis::faux {

class DossierTemporaire {
 public:
  DossierTemporaire() {
    // mkdtemp rewrites the six X characters in place, so the template has to be a modifiable
    // string.
    std::string modele = (std::filesystem::temp_directory_path() / "ordalis-essai-XXXXXX").string();
    chemin_ = ::mkdtemp(modele.data());
  }
  ~DossierTemporaire() {
    std::error_code e;
    // A test may have removed the folder's rights, which would block the deletion. The error_code
    // overloads keep the destructor from throwing.
    std::filesystem::permissions(chemin_, std::filesystem::perms::owner_all, e);
    std::filesystem::remove_all(chemin_, e);
  }
  const std::filesystem::path& chemin() const { return chemin_; }

 private:
  std::filesystem::path chemin_;
};

inline void ecrire(const std::filesystem::path& p, const std::string& octets) {
  std::ofstream f(p, std::ios::binary | std::ios::trunc);
  f << octets;
}

inline std::string lire(const std::filesystem::path& p) {
  std::ifstream f(p, std::ios::binary);
  // A file that cannot be opened yields an empty string, just like an empty file.
  return std::string(std::istreambuf_iterator<char>(f), {});
}

}  // namespace ordalis::faux
