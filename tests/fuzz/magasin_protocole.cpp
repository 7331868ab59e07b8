// Le protocole du magasin des pages : méthode, adresse, origine et corps d'une requête venue de la
// page, puis un message d'écriture de sortie. Entrée : « méthode\nadresse\norigine\ncorps ».
#include "commun.h"
#include "disque_memoire.h"
#include "stockage/codage.h"
#include "stockage/protocole.h"

using namespace ordalis;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* donnees, std::size_t taille) {
  auto [methode, reste1] = fuzz::couper(fuzz::entree(donnees, taille), "\n");
  auto [adresse, reste2] = fuzz::couper(reste1, "\n");
  auto [origine, corps] = fuzz::couper(reste2, "\n");

  fuzz::DisqueMemoire disque;
  (void)disque.ecrire("/app/Magasin/a.v", "1", plateforme::Droits::prives);
  (void)disque.ecrire("/app/Magasin/%C3%A9t%C3%A9.v", "{\"x\":[1,2]}", plateforme::Droits::prives);
  auto magasin = stockage::Magasin::charger(disque, "/app", std::chrono::milliseconds(0));

  stockage::RequeteMagasin requete;
  requete.methode = std::string(methode);
  // L'adresse arrive à la page tantôt entière, tantôt en chemin seul : les deux formes passent.
  requete.adresse = adresse.find("://") != std::string_view::npos ? stockage::adresse_de_uri(adresse)
                                                                  : std::string(adresse);
  if (origine != "-") requete.origine = std::string(origine);
  requete.corps = std::string(corps);

  stockage::ReponseMagasin r = stockage::traiter_requete(requete, magasin.get());
  EXIGER(r.statut == 200 || r.statut == 204 || r.statut == 400 || r.statut == 403 || r.statut == 404 ||
         r.statut == 503);
  if (requete.origine != std::optional<std::string>(std::string(stockage::kOrigineApplication))) {
    EXIGER(r.statut == 403);
  }
  // Une écriture acceptée se relit telle quelle.
  if (r.statut == 200 && requete.methode == "POST" && requete.adresse.starts_with("/set?")) {
    auto cle = stockage::cle_de_requete(requete.adresse);
    EXIGER(cle.has_value());
    EXIGER(magasin->lire(*cle) == std::optional<std::string>(requete.corps));
  }
  // Tout le magasin reste un JSON lisible, quoi qu'on y ait mis.
  stockage::RequeteMagasin tout{"GET", "/all", "", std::string(stockage::kOrigineApplication)};
  stockage::ReponseMagasin t = stockage::traiter_requete(tout, magasin.get());
  EXIGER(t.statut == 200);
  EXIGER(stockage::est_utf8(t.corps));

  // Le même contenu en message d'écriture (jeton juste ou faux selon le premier octet).
  stockage::MessageMagasin message;
  message.jeton = !corps.empty() && corps[0] == 'J' ? magasin->jeton() : std::string(origine);
  message.operation = std::string(methode);
  message.cle = std::string(adresse);
  message.valeur = std::string(corps);
  Statut s = stockage::traiter_message(message, magasin.get());
  if (s.est_ok() && message.operation == "set") EXIGER(magasin->lire(message.cle) == message.valeur);
  magasin->sauver();
  return 0;
}
