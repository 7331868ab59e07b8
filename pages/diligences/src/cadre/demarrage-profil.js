// Premier temps du démarrage, inscrit avant tout autre à l'événement « document prêt » : le choix du
// profil (pfInit) passe avant l'assistant et les cales qui attendent ce même événement.
document.addEventListener('DOMContentLoaded', function () {
  if (typeof window.pfInit === 'function') {
    try { window.pfInit(); } catch (e) { console.error('[Ordalis] démarrage des profils :', e); }
  }
});
