// Deux onglets de l'édition web sur le même profil : chacun garde le texte de la base tel qu'il l'a lu
// ou écrit. Quand l'autre onglet l'a changé, celui-ci relit la base (événement « storage ») ; un
// enregistrement fait par-dessus une base plus récente est refusé, jamais écrit à sa place, et la base
// à jour est relue.
// Range _sjBaseConnue, _sjBaseChangeeAilleurs et _sjConflitOnglets dans sjProfils.
// Attend : currentLitIdx, DB, goPage, openTimeline, pfLoadData, pfShowScreen, sjAuDemarrage, sjCadre,
// sjDechiffrerAvec, sjEstChiffre, sjProfils, sjRead, toast.
'use strict';
const { _pfFermer, _pfTrouver, _sjCleDe } = sjProfils;

const _sjTexteConnu = {};   // pid -> texte de sjp-<pid>-data que cet onglet a lu ou écrit en dernier

function _sjCleBase(pid) {
  return 'sjp-' + pid + '-data';
}

// Retient le texte stocké maintenant (ou celui donné, tout juste écrit) comme la base connue.
function _sjBaseConnue(pid, texte) {
  if (!pid) return;
  if (texte !== undefined) { _sjTexteConnu[pid] = texte; return; }
  try { _sjTexteConnu[pid] = localStorage.getItem(_sjCleBase(pid)); } catch (e) { delete _sjTexteConnu[pid]; }
}

// Vrai quand la base stockée n'est plus celle que cet onglet connaît : un autre l'a écrite depuis.
function _sjBaseChangeeAilleurs(pid) {
  if (!pid || !Object.prototype.hasOwnProperty.call(_sjTexteConnu, pid)) return false;
  let stocke;
  try { stocke = localStorage.getItem(_sjCleBase(pid)); } catch (e) { return false; }
  return stocke !== _sjTexteConnu[pid];
}

let _sjConflitVu = 0;

// Un enregistrement refusé parce qu'un autre onglet a écrit la base : on le dit, puis on relit.
function _sjConflitOnglets(pid) {
  const maintenant = Date.now();
  if (maintenant - _sjConflitVu > 3000) {
    _sjConflitVu = maintenant;
    try {
      alert('Ce profil a été modifié dans un autre onglet : votre dernière modification n\'a pas été enregistrée ici, ' +
        'pour ne pas effacer celle de l\'autre onglet.\n\nLes données à jour vont s\'afficher ; refaites votre modification.');
    } catch (e) { console.warn('[SJ] base modifiée dans un autre onglet'); }
  }
  setTimeout(function () { _sjRecharger(pid); }, 0);
}

// Une fenêtre de saisie est ouverte : ses positions d'enregistrement valent pour la base d'avant.
function _sjSaisieOuverte() {
  if (typeof document === 'undefined' || !document.querySelector) return false;
  if (document.querySelector('.modal-bg.open')) return true;
  const ev = document.getElementById('ev-modal-overlay');
  return !!(ev && ev.style.display && ev.style.display !== 'none');
}

// Relit la base du profil ouvert depuis le stockage et redessine. Le dossier d'un litige ouvert est
// rouvert par sa référence (sa position a pu changer), ou refermé s'il n'existe plus.
function _sjRecharger(pid) {
  if (!pid || sjProfils._pfActive !== pid) return;
  if (!_pfTrouver(pid)) { _pfFermer(); pfShowScreen(); return; }
  const dossier = typeof currentLitIdx === 'number' && currentLitIdx >= 0 && DB.lit[currentLitIdx] ? DB.lit[currentLitIdx].ref : null;
  const poser = function (base) {
    if (sjProfils._pfActive !== pid) return;
    pfLoadData(base);
    sjCadre._sjRedessinerRegistres();
    const fiche = typeof document !== 'undefined' ? document.getElementById('page-timeline') : null;
    if (dossier !== null && fiche && fiche.classList.contains('active')) {
      const i = DB.lit.findIndex(function (l) { return l && l.ref === dossier; });
      if (i >= 0) openTimeline(i);
      else goPage('litiges');
    }
  };
  const lu = sjRead(_sjCleBase(pid), null);
  if (!sjEstChiffre(lu)) { poser(lu); return; }
  const cle = _sjCleDe(pid);
  if (!cle) { _pfFermer(); pfShowScreen(); return; }
  sjDechiffrerAvec(cle, lu).then(function (texte) { poser(JSON.parse(texte)); }, function (e) {
    console.error('[SJ] base de l\'autre onglet illisible :', e);
  });
}

sjAuDemarrage(function () {
  window.addEventListener('storage', function (e) {
    const pid = sjProfils._pfActive;
    if (!pid || e.key !== _sjCleBase(pid) || e.newValue === _sjTexteConnu[pid]) return;
    // Un formulaire ouvert garde la base d'avant : son enregistrement sera refusé, puis la base relue.
    if (_sjSaisieOuverte()) {
      toast('Ce profil vient de changer dans un autre onglet : votre saisie ne pourra pas être enregistrée ici', 'err');
      return;
    }
    _sjRecharger(pid);
    toast('Ce profil vient de changer dans un autre onglet : la page montre ses données à jour');
  });
});

Object.assign(sjProfils, { _sjBaseChangeeAilleurs, _sjBaseConnue, _sjConflitOnglets });
