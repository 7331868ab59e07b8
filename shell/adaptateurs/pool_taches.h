// Les fils de travail des commandes « tâche » : un GThreadPool.
#pragma once

#include <glib.h>

#include "pont/aiguiller.h"

namespace ordalis::plateforme {

class PoolTaches : public pont::Executeur {
 public:
  // `fils_max` tâches au plus en même temps ; les suivantes attendent leur tour. Une tâche peut
  // bloquer longtemps (un dialogue ouvert), d'où une marge large.
  explicit PoolTaches(int fils_max = 16);
  // N'attend pas : à la sortie, une tâche peut encore attendre un dialogue que la boucle
  // principale, arrêtée, ne fermera plus. Les tâches pas encore commencées sont abandonnées.
  ~PoolTaches() override;
  PoolTaches(const PoolTaches&) = delete;
  PoolTaches& operator=(const PoolTaches&) = delete;

  bool lancer(std::function<void()> travail) override;

 private:
  GThreadPool* pool_ = nullptr;
};

// Exécute `f` sur la boucle principale (tout de suite si l'on y est déjà) : le seul chemin des fils
// de travail vers GTK et WebKit.
void sur_boucle_principale(std::function<void()> f);

}  // namespace ordalis::plateforme
