// Second gestionnaire des raccourcis (celui de la page) et panneau d'aide des raccourcis.
// Publie : _navAideClavier.
// Attend : closeCmd, closeEvModal, fmPopClose, goPage, sjAuDemarrage, sjCadre.
'use strict';
const { _navCliquerPlusTard, _navCouvert, _navDansChamp, _sjFermerFenetreDuDessus } = sjCadre;

// Une couche légère est ouverte : palette, fenêtre de détail d'un chiffre, aide ou fenêtre d'événement.
function _navCoucheLegere() {
  const cmd = document.getElementById('cmd-overlay');
  const aide = document.getElementById('kb-help-overlay');
  const ev = document.getElementById('ev-modal-overlay');
  return !!((cmd && cmd.classList.contains('show')) || document.querySelector('.fm-pop') ||
    (aide && aide.classList.contains('show')) || (ev && ev.style.display && ev.style.display !== 'none'));
}

// Montre (true), cache (false) ou bascule (sans argument) l'aide des raccourcis.
function _navAideClavier(montrer) {
  const aide = document.getElementById('kb-help-overlay');
  if (!aide) return;
  const voir = montrer === undefined ? !aide.classList.contains('show') : !!montrer;
  aide.classList.toggle('show', voir);
  aide.setAttribute('aria-hidden', voir ? 'false' : 'true');
  const fermer = document.getElementById('kb-help-close');
  if (voir && fermer) setTimeout(function () { if (aide.classList.contains('show')) fermer.focus(); }, 30);
}

const _NAV_CHIFFRES = ['dashboard', 'societes', 'contrats', 'litiges', 'consultations', 'recherche', 'calendrier', 'stats', 'kanban'];
const _NAV_LETTRES = { c: 'contrats', k: 'kanban', a: 'calendrier', s: 'stats' };

// Le chiffre d'une touche de la rangée du haut ou du pavé numérique, de 1 à 9 ; 0 sinon. Sur un clavier
// AZERTY la rangée donne « & é " … » sans Maj : c'est la touche qui compte.
function _navChiffre(e) {
  if (/^[1-9]$/.test(e.key)) return Number(e.key);
  const m = /^(?:Digit|Numpad)([1-9])$/.exec(e.code || '');
  return m && !e.shiftKey ? Number(m[1]) : 0;
}

sjAuDemarrage(function () {
  document.addEventListener('keydown', function (e) {
    if (e.key === 'Escape') {
      // Un appui ferme une couche : la plus légère d'abord, sinon la fenêtre du dessus.
      const legere = _navCoucheLegere();
      closeCmd();
      fmPopClose();
      _navAideClavier(false);
      closeEvModal();
      if (!legere && !_navCouvert()) _sjFermerFenetreDuDessus();
      return;
    }
    if (_navCouvert() || _navDansChamp()) return;
    const touche = String(e.key || '').toLowerCase();
    const modif = e.ctrlKey || e.metaKey || e.altKey;
    const chiffre = _navChiffre(e);
    if (chiffre) {
      e.preventDefault();
      window.goPage(_NAV_CHIFFRES[chiffre - 1]);
    } else if (touche === 'd') {
      e.preventDefault();
      window.goPage('dashboard');
    } else if (!modif && _NAV_LETTRES[touche]) {
      e.preventDefault();
      window.goPage(_NAV_LETTRES[touche]);
    } else if (touche === 'l') {
      e.preventDefault();
      window.goPage('litiges');
      _navCliquerPlusTard('btn-new-lit', 120);
    } else if (touche === 'n') {
      e.preventDefault();
      const contrats = document.getElementById('page-contrats');
      if (contrats && contrats.classList.contains('active')) {
        const b = document.getElementById('btn-new-ctr');
        if (b) b.click();
      } else {
        window.goPage('contrats');
        _navCliquerPlusTard('btn-new-ctr', 120);
      }
    } else if (e.key === '?') {
      e.preventDefault();
      _navAideClavier();
    }
  });
});

sjAuDemarrage(function () {
  const aide = document.getElementById('kb-help-overlay');
  const fermer = document.getElementById('kb-help-close');
  if (fermer) fermer.addEventListener('click', function () { _navAideClavier(false); });
  // L'aide s'ouvre aussi d'un clic : depuis la ligne d'aide de la palette et depuis l'apparence.
  const depuisPalette = document.getElementById('cmd-aide');
  if (depuisPalette) depuisPalette.addEventListener('click', function () { closeCmd(); _navAideClavier(true); });
  const depuisReglages = document.getElementById('set-aide-clavier');
  if (depuisReglages) depuisReglages.addEventListener('click', function () { _navAideClavier(true); });
  if (aide) aide.addEventListener('click', function (e) { if (e.target === aide) _navAideClavier(false); });
});
