// Premier temps du démarrage, inscrit avant tout autre à l'événement « document prêt » : le choix du
// profil (pfInit) passe avant l'assistant et les cales qui attendent ce même événement.
// Attend : pfInit, sjAuDemarrage.
'use strict';
sjAuDemarrage(function () {
  document.addEventListener('DOMContentLoaded', function () {
    try { pfInit(); } catch (e) { console.error('[Ordalis] démarrage des profils :', e); }
  });
});
