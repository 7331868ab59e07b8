// Le pont des commandes : adresse ipc://, en-têtes et corps d'une requête, lus et aiguillés par le
// même chemin que le programme, vers les vraies commandes (services du système remplacés par des
// doublures). Entrée : « [MÉTHODE ]chemin\nen-tête: valeur\n…\n\ncorps ».
#include <nlohmann/json.hpp>

#include "app/commandes.h"
#include "commun.h"
#include "faux/client_https_faux.h"
#include "faux/coffre_memoire.h"
#include "plateforme/linux/fichiers_posix.h"
#include "pont/requete_ipc.h"

using namespace ordalis;

namespace {

// Runs the work on the caller's stack before lancer returns, so a command handed to it has
// finished, reply included, by the time control comes back. The by-reference captures in
// LLVMFuzzerTestOneInput rely on this.
class ExecuteurSurPlace : public pont::Executeur {
 public:
  bool lancer(std::function<void()> travail) override {
    travail();
    return true;
  }
};

// Both methods return a successful Resultat holding an empty optional, so callers take the path
// for "no choice made" rather than the error path.
class DialoguesAnnules : public plateforme::Dialogues {
 public:
  Resultat<std::optional<std::filesystem::path>> chemin_enregistrement(const std::string&) override {
    return std::optional<std::filesystem::path>();
  }
  Resultat<std::optional<std::filesystem::path>> choisir_dossier(const std::string&) override {
    return std::optional<std::filesystem::path>();
  }
};

class LanceurMuet : public plateforme::Lanceur {
 public:
  Statut ouvrir(const std::string&) override { return Statut::ok(); }
};

class ImpressionMuette : public plateforme::Impression {
 public:
  Statut imprimer(void*) override { return Statut::ok(); }
};

class EmplacementsFuzz : public codes::Emplacements {
 public:
  Resultat<codes::Chemin> dossier_ressources() override { return fuzz::dossier_processus() / "ressources"; }
  Resultat<codes::Chemin> dossier_donnees() override { return fuzz::dossier_processus() / "donnees"; }
  // One name has content; any other yields nullopt, so lookups can take both the found and the
  // absent branch.
  std::optional<std::string> fichier_embarque(std::string_view nom) override {
    if (nom == "bibliotheque/essai.js") {
      return std::string(R"(window.X["essai"] = {"slug":"essai","version":"1","sections":[],"articles":[]};)");
    }
    return std::nullopt;
  }
};

// La table du programme, branchée une fois pour tout le processus par le même code qu'au démarrage.
pont::TableCommandes& table() {
  // These statics are built once, in this order, before t, whose initialiser uses them; at exit t
  // is destroyed first. They outlive each input, so state left in them by one input can be seen by
  // the next.
  static DialoguesAnnules dialogues;
  static LanceurMuet lanceur;
  static ImpressionMuette impression;
  static EmplacementsFuzz emplacements;
  // The lambda needs no capture because emplacements is static; the folder is looked up when the
  // lambda is called.
  static codes::BaseCodes base(plateforme::fichiers_posix(), [] { return emplacements.dossier_donnees(); });
  static faux::CoffreMemoire coffre;
  static faux::ClientHttpsFaux client(std::string(R"({"version":"9.0","nouveautes":["a"],"date":"2026-01-01"})"));
  static pont::TableCommandes t = [] {
    pont::TableCommandes nouvelle;
    EXIGER(app::brancher_commandes(
               nouvelle, {plateforme::fichiers_posix(), dialogues, lanceur, impression, coffre, client, emplacements, base,
                   [] { return Resultat<std::filesystem::path>(fuzz::dossier_processus() / "donnees"); },
                   [](const std::filesystem::path& chemin) { return chemin.string(); }})
               .est_ok());
    return nouvelle;
  }();
  return t;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* donnees, std::size_t taille) {
  auto [tete, corps] = fuzz::couper(fuzz::entree(donnees, taille), "\n\n");
  std::vector<std::string_view> l = fuzz::lignes(tete);
  // l[0] is read below, so at least one line is required.
  if (l.empty()) return 0;

  pont::RequeteIpc requete;
  requete.methode = "POST";
  std::string_view premiere = l[0];
  // Only the first space splits: "GET a b" gives method "GET" and path "a b", while "a" alone
  // keeps POST.
  if (auto espace = premiere.find(' '); espace != std::string_view::npos) {
    requete.methode = std::string(premiere.substr(0, espace));
    premiere.remove_prefix(espace + 1);
  }
  requete.chemin = std::string(premiere);
  for (std::size_t i = 1; i < l.size(); ++i) {
    auto [nom, valeur] = fuzz::couper(l[i], ": ");
    std::string minuscule(nom);
    // The unsigned char cast matters because tolower is undefined for negative values, which bytes
    // above 127 can give. Names differing only in case share one key, and the last value wins.
    for (char& c : minuscule) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    requete.entetes[minuscule] = std::string(valeur);
  }
  // If tete spans the whole input there was no separator, and corps keeps its initial state.
  if (tete.size() < taille) requete.corps = std::string(corps);
  requete.depuis_fenetre = true;

  ExecuteurSurPlace executeur;
  int reponses = 0;
  pont::ReponseIpc rendu;
  pont::traiter_requete_ipc(table(), executeur, std::move(requete), [&](pont::ReponseIpc r) {
    ++reponses;
    rendu = std::move(r);
  });
  // Catches both a lost reply (0) and a repeated one (2 or more).
  EXIGER(reponses == 1);
  EXIGER(rendu.statut == 200 || rendu.statut == 400 || rendu.statut == 403 || rendu.statut == 404);
  if (rendu.statut == 200) {
    // With exceptions turned off, malformed JSON comes back as a discarded value, which this check
    // can test.
    EXIGER(!nlohmann::json::parse(rendu.corps, nullptr, false).is_discarded());
  }
  return 0;
}
