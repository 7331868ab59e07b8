/*
 * Runs closures on a GLib thread pool or on the main loop. GLib carries only a bare pointer, so
 * each closure is moved to the heap, and the function that runs it takes ownership and frees it
 * afterwards.
 */
#include "adaptateurs/pool_taches.h"

#include <memory>

namespace ordalis::plateforme {
namespace {

void executer(gpointer donnee, gpointer) {
  std::unique_ptr<std::function<void()>> travail(static_cast<std::function<void()>*>(donnee));
  (*travail)();
}

gboolean executer_une_fois(gpointer donnee) {
  std::unique_ptr<std::function<void()>> f(static_cast<std::function<void()>*>(donnee));
  (*f)();
  // The source must be removed: the closure is freed on return, and a second dispatch would use a
  // dangling pointer.
  return G_SOURCE_REMOVE;
}

}  // namespace

PoolTaches::PoolTaches(int fils_max) { pool_ = g_thread_pool_new(executer, nullptr, fils_max, FALSE, nullptr); }

PoolTaches::~PoolTaches() {
  if (pool_) g_thread_pool_free(pool_, TRUE, FALSE);
}

bool PoolTaches::lancer(std::function<void()> travail) {
  if (!pool_) return false;
  auto* donnee = new std::function<void()>(std::move(travail));
  GError* erreur = nullptr;
  if (!g_thread_pool_push(pool_, donnee, &erreur)) {
    g_clear_error(&erreur);
    delete donnee;
    return false;
  }
  return true;
}

void sur_boucle_principale(std::function<void()> f) {
  g_main_context_invoke(nullptr, executer_une_fois, new std::function<void()>(std::move(f)));
}

}  // namespace ordalis::plateforme
