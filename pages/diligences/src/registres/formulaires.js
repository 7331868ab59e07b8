// Registres : petits outils des formulaires et des listes (lecture des champs, puces de filtre,
// ligne ramenée à la vue).
// Publie : sjMontrer, sjMontrerLigne. Range ses _reg… dans sjRegistres.
// Attend : DB, persist, sjRegistres.
'use strict';
const { _regTagsDistincts } = sjRegistres;

function _regEl(id) { return document.getElementById(id); }

function _regLire(id) {
  const el = _regEl(id);
  return el && el.value !== undefined && el.value !== null ? String(el.value) : '';
}

function _regEcrire(id, v) {
  const el = _regEl(id);
  if (el) el.value = v === null || v === undefined ? '' : String(v);
}

// Le bouton qui clique, ou rien : les formulaires sont branchés une fois au démarrage.
function _regSurClic(id, fn) {
  const el = _regEl(id);
  if (el) el.addEventListener('click', fn);
}

function _regSurChangement(id, evenement, fn) {
  const el = _regEl(id);
  if (el) el.addEventListener(evenement, fn);
}

// Enregistre et dit si la sauvegarde a réussi (persist rend false quand le stockage refuse).
function _regPersister() {
  try { return persist() !== false; } catch (e) { console.warn('[Ordalis] persist :', e); return false; }
}

// Puces des étiquettes au-dessus d'une liste : une par étiquette distincte, les choisies accentuées.
function _regDessinerPuces(conteneurId, liste, choisies) {
  const el = _regEl(conteneurId);
  if (!el) return;
  const distinctes = _regTagsDistincts(liste);
  el.innerHTML = html`${distinctes.map(function (t, i) {
    const on = choisies.indexOf(t) !== -1;
    return html`<button type="button" class="tag tag-filtre${on ? ' active' : ''}" data-tag-i="${i}" aria-pressed="${on}">${t}</button>`;
  })}`;
  el._regTags = distinctes;
}

// Branche une fois le clic des puces : choisit ou retire l'étiquette, puis redessine.
function _regBrancherPuces(conteneurId, lireChoisies, redessiner) {
  const el = _regEl(conteneurId);
  if (!el) return;
  el.addEventListener('click', function (e) {
    const b = e.target && e.target.closest ? e.target.closest('[data-tag-i]') : null;
    if (!b || !el._regTags) return;
    const t = el._regTags[+b.getAttribute('data-tag-i')];
    if (t === undefined) return;
    const choisies = lireChoisies();
    const k = choisies.indexOf(t);
    if (k === -1) choisies.push(t); else choisies.splice(k, 1);
    redessiner();
  });
}

function _regBoutonsLigne(i, extra) {
  return html`<td class="reg-actions">${extra || ''}<button type="button" class="btn btn-sm btn-e" data-act="edit" data-idx="${
    i}" title="Modifier" aria-label="Modifier">✎</button><button type="button" class="btn btn-sm btn-d" data-act="del" data-idx="${
    i}" title="Supprimer" aria-label="Supprimer">×</button></td>`;
}

function _regMouvementReduit() {
  try { return !!(window.matchMedia && window.matchMedia('(prefers-reduced-motion: reduce)').matches); } catch (e) { return false; }
}

// Fait clignoter un élément 2,2 s : teinte d'accent à 18 % tenue 55 % du temps, puis transparente
// pour les cellules d'une ligne ; un contour d'accent de 3 px qui s'efface pour tout autre élément.
function sjMontrer(el) {
  if (!el || typeof el.animate !== 'function') return;
  let rgb = '80,52,220';
  try {
    const v = getComputedStyle(document.documentElement).getPropertyValue('--gold-rgb');
    if (v && v.trim()) rgb = v.trim();
  } catch (e) { /* teinte par défaut */ }
  const opts = { duration: 2200, easing: 'ease-out' };
  if (el.tagName === 'TR') {
    const teinte = 'rgba(' + rgb + ',.18)';
    Array.prototype.forEach.call(el.cells || [], function (td) {
      td.animate([{ backgroundColor: teinte }, { backgroundColor: teinte, offset: 0.55 }, { backgroundColor: 'rgba(' + rgb + ',0)' }], opts);
    });
  } else {
    const trait = 'rgba(' + rgb + ',1) solid 3px';
    el.animate([{ outline: trait }, { outline: trait, offset: 0.55 }, { outline: 'rgba(' + rgb + ',0) solid 3px' }], opts);
  }
}

// Ramène dans la vue la ligne d'une fiche tout juste enregistrée, si la page montrée l'affiche.
function sjMontrerLigne(reg, fiche) {
  const liste = DB && DB[reg];
  const i = Array.isArray(liste) ? liste.indexOf(fiche) : -1;
  if (i < 0) return;
  const page = document.querySelector('.page.active');
  const ligne = page && page.querySelector('tr[data-reg="' + reg + '"][data-idx="' + i + '"]');
  if (!ligne || !ligne.getClientRects().length) return;
  ligne.scrollIntoView({ block: 'center', behavior: _regMouvementReduit() ? 'auto' : 'smooth' });
  sjMontrer(ligne);
}

Object.assign(sjRegistres, {
  _regBoutonsLigne, _regBrancherPuces, _regDessinerPuces, _regEcrire, _regEl, _regLire, _regPersister,
  _regSurChangement, _regSurClic,
});
