// Thème clair ou sombre (classe `light` du corps), partagé avec la suite par droit_sombre.
// Publie : sjSaveTheme, sjIconeTheme, sjApresTheme.
// Les vues dont les couleurs sont calculées (kanban, frise) s'inscrivent par sjApresTheme pour se
// redessiner après un changement de thème.
// Attend : sjAuDemarrage.
'use strict';

const ICONES = {
  soleil: html`<svg viewBox="0 0 24 24" width="15" height="15" fill="none" stroke="currentColor" stroke-width="1.7" stroke-linecap="round" aria-hidden="true"><path d="M12 8a4 4 0 1 0 0 8a4 4 0 1 0 0-8zM12 2v2M12 20v2M4.9 4.9l1.4 1.4M17.7 17.7l1.4 1.4M2 12h2M20 12h2M4.9 19.1l1.4-1.4M17.7 6.3l1.4-1.4"/></svg>`,
  lune: html`<svg viewBox="0 0 24 24" width="15" height="15" fill="none" stroke="currentColor" stroke-width="1.7" stroke-linecap="round" stroke-linejoin="round" aria-hidden="true"><path d="M20 14.5A8 8 0 0 1 9.5 4a8 8 0 1 0 10.5 10.5z"/></svg>`,
};

// Le bouton montre ce que ferait le prochain clic : la lune en thème clair, le soleil en sombre.
function sjIconeTheme() {
  const b = document.getElementById('theme-btn');
  if (!b) return;
  const clair = document.body.classList.contains('light');
  const titre = clair ? 'Passer au thème sombre' : 'Revenir au thème clair';
  b.innerHTML = html`${clair ? ICONES.lune : ICONES.soleil}`;
  b.title = titre;
  b.setAttribute('aria-label', titre);
}

const apresTheme = [];
function sjApresTheme(etape) { apresTheme.push(etape); }

// Vrai le temps du basculement de démarrage qui suit le système : ce n'est pas un choix à garder.
let suitSysteme = false;

function sjSaveTheme() {
  setTimeout(() => { for (const etape of apresTheme) etape(); }, 0);
  if (suitSysteme) return;
  const clair = document.body.classList.contains('light');
  try { localStorage.setItem('sj-theme', clair ? 'light' : 'dark'); } catch (e) { /* gardé pour la séance */ }
  try { localStorage.setItem('droit_sombre', clair ? '0' : '1'); } catch (e) { /* idem */ }
}

sjAuDemarrage(function () {
  const b = document.getElementById('theme-btn');
  if (b) {
    b.addEventListener('click', () => { document.body.classList.toggle('light'); sjIconeTheme(); });
    b.addEventListener('click', sjSaveTheme);
  }
  let sombre = null, ancien = null;
  try { sombre = localStorage.getItem('droit_sombre'); ancien = localStorage.getItem('sj-theme'); } catch (e) { /* système */ }
  let clair;
  if (sombre !== null) clair = sombre === '0';
  else if (ancien !== null) clair = ancien === 'light';
  else {
    let mq = null;
    try { mq = window.matchMedia && window.matchMedia('(prefers-color-scheme: dark)'); } catch (e) { /* pas de requête */ }
    clair = !(mq && mq.matches);
  }
  suitSysteme = sombre === null && ancien === null;
  if (clair !== document.body.classList.contains('light')) {
    if (b) b.click();
    else { document.body.classList.toggle('light', clair); if (!suitSysteme) sjSaveTheme(); }
  }
  suitSysteme = false;
});
