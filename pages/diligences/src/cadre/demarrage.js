// Fin du démarrage : l'assistant et la ligne de l'éditeur rangés au bout de #main, fermeture forcée
// des fenêtres au chargement, lien profond vers une fiche, listes d'abréviations des praticiens.
// Publie : sjOuvrirAncre.
// Attend : DB, editCons, goPage, openTimeline, showDetailModal, sjAuDemarrage, sjCadre, sjInterne,
// sjProfils, toast.
'use strict';
const { _sjToutLiberer } = sjCadre;

function _sjRangerPied() {
  const main = document.getElementById('main');
  const pied = document.getElementById('sj-pied');
  if (main && pied) main.appendChild(pied);
}

// Le lien profond attend la fermeture forcée du chargement : une fenêtre qu'il ouvre reste ouverte.
let _sjChargementFini = false;
let _sjAncreEnAttente = false;

sjAuDemarrage(function () {
  _sjRangerPied();

  document.addEventListener('DOMContentLoaded', function () {
    const main = document.getElementById('main');
    const ai = document.getElementById('page-ai');
    if (main && ai && !main.contains(ai)) main.appendChild(ai);
    _sjRangerPied();
  });

  window.addEventListener('load', function () {
    ['ev-modal-overlay', 'rapport-overlay'].forEach(function (id) {
      const el = document.getElementById(id);
      if (el) el.style.display = 'none';
    });
    Array.prototype.forEach.call(document.querySelectorAll('.modal-bg'), function (el) { el.classList.remove('open'); });
    _sjToutLiberer();
    if (document.body) document.body.style.overflow = '';
    _sjChargementFini = true;
    if (_sjAncreEnAttente) { _sjAncreEnAttente = false; sjOuvrirAncre(); }
    setTimeout(_sjRangerPied, 0);
  });
});

// Lien profond : diligences.html#pf=<profil>&lit=<référence> (ou ctr=, soc=, cons=).
function sjOuvrirAncre() {
  if (!_sjChargementFini) { _sjAncreEnAttente = true; return; }
  const hash = String(location.hash || '').replace(/^#/, '');
  const p = new URLSearchParams(hash);
  const types = ['lit', 'ctr', 'soc', 'cons'];
  if (!types.some(function (t) { return p.get(t); })) return;
  const pf = p.get('pf');
  if (pf && pf !== sjProfils._pfActive) return;
  types.forEach(function (type) {
    const ref = p.get(type);
    if (!ref) return;
    const liste = (window.DB && Array.isArray(window.DB[type])) ? window.DB[type] : [];
    let i = -1;
    for (let k = 0; k < liste.length; k++) { if (liste[k] && liste[k].ref === ref) { i = k; break; } }
    if (i < 0) { toast('Fiche introuvable : ' + ref, 'err'); return; }
    if (type === 'lit') {
      goPage('litiges');
      setTimeout(function () { openTimeline(i); }, 120);
    } else if (type === 'cons') {
      goPage('consultations');
      editCons(i);
    } else {
      showDetailModal(type, i);
    }
  });
  try { history.replaceState(null, '', location.pathname + location.search); } catch (e) { /* adresse gardée */ }
}

// Les praticiens (profil d'accueil « exercer ») n'ont pas besoin des listes d'abréviations.
sjAuDemarrage(function () {
  try {
    if (localStorage.getItem('ordalis_profil') !== 'exercer') return;
    const regle = document.createElement('style');
    regle.textContent = '.lexique{display:none!important}';
    (document.head || document.documentElement).appendChild(regle);
  } catch (e) { /* réglage illisible : les listes restent */ }
});

// Dans une page, tout se branche ici, à la fin du dernier script. Chargés hors d'une page (essais sous
// Node), les scripts s'arrêtent à leurs définitions ; l'essai démarre lui-même avec son document.
if (typeof document !== 'undefined') sjInterne.sjDemarrer();
