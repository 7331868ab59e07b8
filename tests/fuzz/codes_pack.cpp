// Le lecteur strict des packs de codes : gzip, UTF-8, cadre du script embarqué, puis le Code
// lui-même (JSON, sections, articles). Le premier octet choisit la porte : 'g' un fichier .json.gz
// livré, 's' un script de pack embarqué, autre chose le JSON décompressé directement.
#include "codes/code.h"
#include "codes/indexation.h"
#include "codes/pack.h"
#include "commun.h"
#include "plateforme/linux/fichiers_posix.h"

using namespace ordalis;

namespace {

class EmplacementsFuzz : public codes::Emplacements {
 public:
  std::optional<std::string> script;
  Resultat<codes::Chemin> dossier_ressources() override { return fuzz::dossier_processus(); }
  Resultat<codes::Chemin> dossier_donnees() override { return fuzz::dossier_processus(); }
  std::optional<std::string> fichier_embarque(std::string_view nom) override {
    if (nom != "bibliotheque/pack.js") return std::nullopt;
    return script;
  }
};

void lire_le_code(std::string_view texte) {
  Resultat<codes::CodeLu> code = codes::visiter_code(texte);
  if (!code.est_ok()) {
    EXIGER(code.texte().find(" at line ") != std::string::npos);
    return;
  }
  // Une parenté quelconque (hors limites, en boucle) ne fait que borner la remontée des titres.
  const auto& sections = code.valeur().sections;
  for (std::size_t i = 0; i < sections.size() && i < 64; ++i) {
    (void)codes::titres_section(sections, static_cast<std::int64_t>(i));
    (void)codes::titres_section(sections, sections[i].parent);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* donnees, std::size_t taille) {
  std::string_view e = fuzz::entree(donnees, taille);
  if (e.empty()) return 0;
  const char porte = e[0];
  e.remove_prefix(1);
  if (porte != 'g' && porte != 's') {
    lire_le_code(e);
    return 0;
  }
  EmplacementsFuzz emplacements;
  const auto fichier = fuzz::dossier_processus() / "bibliotheque" / "pack.json.gz";
  std::error_code ec;
  std::filesystem::create_directories(fichier.parent_path(), ec);
  std::filesystem::remove(fichier, ec);
  if (porte == 'g') {
    FILE* f = std::fopen(fichier.c_str(), "wb");
    EXIGER(f != nullptr);
    std::fwrite(e.data(), 1, e.size(), f);
    std::fclose(f);
  } else {
    emplacements.script = std::string(e);
  }
  Resultat<std::string> texte = codes::lire_pack(plateforme::fichiers_posix(), emplacements, "pack");
  if (!texte.est_ok()) return 0;
  EXIGER(texte.valeur().size() <= codes::kPackDecompresseMax);
  lire_le_code(texte.valeur());
  return 0;
}
