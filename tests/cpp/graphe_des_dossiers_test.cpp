// Les dossiers du shell dépendent dans un seul sens : app/ → adaptateurs/ → modules du noyau →
// plateforme/. Un #include qui remonte ce sens est refusé, avec le fichier et la ligne.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>

namespace {

// Le rang de chaque dossier : un fichier n'inclut que des en-têtes d'un rang égal ou inférieur.
const std::map<std::string, int> kRangs = {
    {"plateforme", 0}, {"stockage", 1},    {"pont", 1}, {"config", 1}, {"codes", 1},
    {"donnees", 1},    {"adaptateurs", 2}, {"app", 3},
};

TEST(GrapheDesDossiers, LesInclusionsNeRemontentJamais) {
  const std::filesystem::path shell = std::filesystem::path(ORDALIS_SOURCE) / "shell";
  const std::regex inclusion(R"(^\s*#\s*include\s*"([a-z_]+)/)");
  std::set<std::string> vus;
  for (const auto& e : std::filesystem::recursive_directory_iterator(shell)) {
    const auto extension = e.path().extension();
    if (extension != ".cpp" && extension != ".h") continue;
    const std::string dossier = std::filesystem::relative(e.path(), shell).begin()->string();
    const auto rang = kRangs.find(dossier);
    ASSERT_NE(rang, kRangs.end()) << "dossier sans rang : " << dossier;
    vus.insert(dossier);
    std::ifstream fichier(e.path());
    std::string ligne;
    for (int n = 1; std::getline(fichier, ligne); ++n) {
      std::smatch m;
      if (!std::regex_search(ligne, m, inclusion)) continue;
      const auto cible = kRangs.find(m[1].str());
      ASSERT_NE(cible, kRangs.end()) << e.path() << ":" << n << " : " << ligne;
      EXPECT_LE(cible->second, rang->second) << e.path() << ":" << n << " inclut " << m[1] << "/";
    }
  }
  EXPECT_EQ(vus.size(), kRangs.size());  // chaque dossier a été lu
}

}  // namespace
