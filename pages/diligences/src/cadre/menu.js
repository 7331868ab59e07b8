// Compteurs animés, menu latéral réduit et menu des écrans étroits.
// Publie : animCount.
// Attend : sjAuDemarrage, sjNombreTexte.
'use strict';


// Fait monter le texte de `el` jusqu'à `target` par pas de 16 ms pendant `duration` ms.
function animCount(el, target, duration, suffix) {
  if (!el) return;
  const fin = suffix === undefined || suffix === null ? '' : String(suffix);
  clearInterval(el._sjCompte);
  if (!target) { el.textContent = '0' + fin; return; }
  const pas = Math.max(1, Math.ceil((Number(duration) || 0) / 16));
  const increment = target / pas;
  let valeur = 0;
  el._sjCompte = setInterval(function () {
    valeur = Math.min(valeur + increment, target);
    if (valeur >= target) {
      el.textContent = sjNombreTexte(target) + fin;
      clearInterval(el._sjCompte);
      return;
    }
    el.textContent = sjNombreTexte(Math.floor(valeur)) + fin;
  }, 16);
}

// Menu réduit : l'état enregistré est remis dès le démarrage de la page.
sjAuDemarrage(function () {
  const barre = document.getElementById('sidebar');
  try {
    if (localStorage.getItem('sj-sb-collapsed') === '1') {
      document.body.classList.add('sb-collapsed');
      if (barre) barre.classList.add('collapsed');
    }
  } catch (e) { /* préférence illisible : menu déplié */ }
  const bouton = document.getElementById('collapse-btn');
  if (bouton && barre) {
    bouton.addEventListener('click', function () {
      const reduit = barre.classList.toggle('collapsed');
      document.body.classList.toggle('sb-collapsed', reduit);
      bouton.setAttribute('aria-label', reduit ? 'Déplier le menu' : 'Réduire le menu');
      try { localStorage.setItem('sj-sb-collapsed', reduit ? '1' : '0'); } catch (e) { /* gardé pour la séance */ }
    });
  }
});

// Menu des écrans étroits : le bouton ouvre et ferme le tiroir, le voile et un choix le ferment.
function _sjMenuMobile(ouvert) {
  const barre = document.getElementById('sidebar');
  const voile = document.getElementById('sb-overlay');
  const bouton = document.getElementById('mobile-menu-btn');
  if (!barre) return;
  barre.classList.toggle('mobile-open', ouvert);
  if (voile) voile.classList.toggle('open', ouvert);
  if (bouton) bouton.setAttribute('aria-expanded', ouvert ? 'true' : 'false');
  document.body.style.overflow = ouvert ? 'hidden' : '';
}
sjAuDemarrage(function () {
  const bouton = document.getElementById('mobile-menu-btn');
  const voile = document.getElementById('sb-overlay');
  const barre = document.getElementById('sidebar');
  if (bouton) bouton.addEventListener('click', function () { _sjMenuMobile(!(barre && barre.classList.contains('mobile-open'))); });
  if (voile) voile.addEventListener('click', function () { _sjMenuMobile(false); });
  document.addEventListener('click', function (e) {
    const entree = e.target && e.target.closest && e.target.closest('#sidebar .nav-item');
    if (entree && window.innerWidth <= 768 && barre && barre.classList.contains('mobile-open')) _sjMenuMobile(false);
  });
  window.addEventListener('resize', function () {
    if (window.innerWidth > 768 && barre && barre.classList.contains('mobile-open')) _sjMenuMobile(false);
  });
});
