/*
 * Covers the fixed table of command names and the dispatch that uses it. A name has a sort: quick
 * commands run at once on the calling thread, tasks are handed to an executor. Known names always
 * have a function, which replies with an error until a real one is registered, while other names
 * are refused at registration and at dispatch. A waiting executor and a reply counter make visible
 * when the work runs and that an accepted call gets one reply, even after an exception or a
 * refused task.
 */
#include "pont/table.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "pont/aiguiller.h"

namespace ordalis::pont {
namespace {

// Garde les tâches jusqu'à ce que le test les exécute : on voit ce qui part sur un fil de travail.
class ExecuteurEnAttente : public Executeur {
 public:
  bool lancer(std::function<void()> travail) override {
    // Refuses without keeping the work, so the reply callback inside it can no longer be reached
    // this way and the dispatcher has to answer.
    if (refuser) return false;
    travaux.push_back(std::move(travail));
    return true;
  }
  void tout_executer() {
    // The list is moved out before it is run, so a task that queues another one does not change
    // the vector being walked.
    auto t = std::move(travaux);
    travaux.clear();
    for (auto& f : t) f();
  }
  std::vector<std::function<void()>> travaux;
  bool refuser = false;
};

Appel appel(std::string commande, Json arguments = Json::object()) {
  Appel a;
  a.commande = std::move(commande);
  a.arguments = std::move(arguments);
  return a;
}

TEST(TableCommandes, NomsEtLeurSorte) {
  const auto& noms = noms_des_commandes();
  // Adding a command or changing its sort breaks these counts on purpose: of the 20 names 7 are
  // quick, which leaves 13 as tasks.
  ASSERT_EQ(noms.size(), 20u);
  int rapides = 0;
  for (auto n : noms) rapides += sorte_de(n) == Sorte::rapide;
  // codes_index_etat, les deux commandes du trousseau, et la liste et la lecture des copies (qui
  // peuvent viser le dossier externe) quittent la boucle principale.
  EXPECT_EQ(rapides, 7);
  struct Cas { const char* nom; std::optional<Sorte> sorte; };
  const Cas cas[] = {
      {"enregistrer", Sorte::tache},          {"imprimer", Sorte::rapide},
      {"codes_index_etat", Sorte::tache},     {"codes_chercher", Sorte::tache},
      {"dossier_externe_choisir", Sorte::tache}, {"secret_lire", Sorte::tache},
      {"copies_lister", Sorte::tache},        {"copies_montrer", Sorte::rapide},
      {"Imprimer", std::nullopt},             {"imprimer ", std::nullopt},
      {"", std::nullopt},
  };
  for (const Cas& c : cas) EXPECT_EQ(sorte_de(c.nom), c.sorte) << c.nom;
  // The view is 12 characters long: 10 for the name, a NUL and an x. A comparison that stopped at
  // the NUL would accept it as maj_active.
  EXPECT_EQ(sorte_de(std::string_view("maj_active\0x", 12)), std::nullopt);
}

TEST(TableCommandes, EnregistrementEtNomsNonBranches) {
  TableCommandes table;
  // A name outside the table cannot be registered and has no function at all, unlike a known name
  // that is merely not connected yet.
  EXPECT_FALSE(table.enregistrer("copie_effacer", [](const Appel&) -> Reponse { return JsonOrdonne(1); }).est_ok());
  EXPECT_FALSE(table.corps("copie_effacer").has_value());
  auto absent = table.corps("copie_ecrire");
  ASSERT_TRUE(absent.has_value());
  Reponse r = (*absent)(appel("copie_ecrire"));
  ASSERT_FALSE(r.est_ok());
  EXPECT_EQ(r.texte(), "commande non disponible dans cette version : « copie_ecrire »");
  ASSERT_TRUE(table.enregistrer("copie_ecrire", [](const Appel&) -> Reponse { return JsonOrdonne(1); }).est_ok());
  ASSERT_TRUE(table.enregistrer("copie_ecrire", [](const Appel&) -> Reponse { return JsonOrdonne(2); }).est_ok());
  EXPECT_EQ((*table.corps("copie_ecrire"))(appel("copie_ecrire")).valeur(), 2);  // le dernier gagne
}

// Counts the replies and keeps the last one. The callback holds a pointer to this object, so the
// object must live until any waiting task has run.
struct Suivi {
  int reponses = 0;
  std::optional<Reponse> derniere;
  Repondre repondre() {
    return [this](Reponse r) {
      ++reponses;
      derniere = std::move(r);
    };
  }
};

TEST(Aiguiller, RapideSurPlaceTacheSurUnFil) {
  TableCommandes table;
  int executions = 0;
  auto corps = [&](const Appel& a) -> Reponse {
    ++executions;
    return JsonOrdonne(a.commande);
  };
  ASSERT_TRUE(table.enregistrer("copies_montrer", corps).est_ok());
  ASSERT_TRUE(table.enregistrer("copie_ecrire", corps).est_ok());
  ExecuteurEnAttente executeur;

  Suivi rapide;
  EXPECT_TRUE(aiguiller_commande(table, executeur, appel("copies_montrer"), rapide.repondre()));
  EXPECT_EQ(rapide.reponses, 1);
  // An empty queue together with a reply already counted shows that the executor was not involved.
  EXPECT_TRUE(executeur.travaux.empty());

  Suivi tache;
  EXPECT_TRUE(aiguiller_commande(table, executeur, appel("copie_ecrire"), tache.repondre()));
  EXPECT_EQ(tache.reponses, 0);  // rien ne s'exécute avant que le fil de travail ne la prenne
  // Still the one run of the quick command.
  EXPECT_EQ(executions, 1);
  executeur.tout_executer();
  EXPECT_EQ(tache.reponses, 1);
  EXPECT_EQ(tache.derniere->valeur(), "copie_ecrire");
}

TEST(Aiguiller, HorsTableRienNeSExecute) {
  TableCommandes table;
  int executions = 0;
  ASSERT_TRUE(table.enregistrer("imprimer", [&](const Appel&) -> Reponse {
    ++executions;
    return JsonOrdonne(nullptr);
  }).est_ok());
  ExecuteurEnAttente executeur;
  for (const char* nom : {"Imprimer", "IMPRIMER", "imprime", "inconnue"}) {
    Suivi s;
    // False means that the name is unknown and the callback was not called, so the caller has to
    // answer the request itself.
    EXPECT_FALSE(aiguiller_commande(table, executeur, appel(nom), s.repondre())) << nom;
    EXPECT_EQ(s.reponses, 0) << nom;
  }
  EXPECT_EQ(executions, 0);
  EXPECT_TRUE(executeur.travaux.empty());
}

TEST(Aiguiller, UneReponseMemeQuandToutEchoue) {
  TableCommandes table;
  // One body throws a standard exception, whose text ends up in the reply; the other throws an
  // int, which has no text and must still become an error reply.
  ASSERT_TRUE(table.enregistrer("codes_chercher", [](const Appel&) -> Reponse { throw std::runtime_error("disque plein"); }).est_ok());
  ASSERT_TRUE(table.enregistrer("copies_montrer", [](const Appel&) -> Reponse { throw 42; }).est_ok());
  ExecuteurEnAttente executeur;

  Suivi tache;
  aiguiller_commande(table, executeur, appel("codes_chercher"), tache.repondre());
  executeur.tout_executer();
  ASSERT_EQ(tache.reponses, 1);
  EXPECT_EQ(tache.derniere->texte(), "commande « codes_chercher » : disque plein");

  Suivi rapide;
  aiguiller_commande(table, executeur, appel("copies_montrer"), rapide.repondre());
  ASSERT_EQ(rapide.reponses, 1);
  EXPECT_FALSE(rapide.derniere->est_ok());

  // From here on the executor turns work away, and the error must come from the dispatcher, since
  // the task will never run.
  executeur.refuser = true;
  Suivi refusee;
  aiguiller_commande(table, executeur, appel("codes_chercher"), refusee.repondre());
  ASSERT_EQ(refusee.reponses, 1);
  EXPECT_FALSE(refusee.derniere->est_ok());
}

}  // namespace
}  // namespace ordalis::pont
