// Premier rendu de l'accueil, une fois tous les scripts de la page exécutés ; puis un second, 150 ms
// plus tard, si l'accueil est toujours la page affichée (le profil a pu s'ouvrir entre-temps).
// Attend : attachKpiListeners, renderDash, renderUrgences, sjAuDemarrage.
'use strict';
sjAuDemarrage(function () {
  const rendre = () => {
    try { renderDash(); attachKpiListeners(); } catch (e) { console.warn('[Ordalis] accueil non dessiné :', e && e.message); }
  };
  rendre();
  try { renderUrgences(); } catch (e) { /* cartes reprises au prochain rendu */ }
  setTimeout(() => {
    const page = document.getElementById('page-dashboard');
    if (page && page.classList.contains('active')) rendre();
  }, 150);
});
